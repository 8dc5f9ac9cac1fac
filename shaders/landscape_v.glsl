// Terrain: absolute heights lowered by the observer altitude, so that the eye is at height 0.
// The air's transmittance between the eye and the vertex is found here, per vertex: it changes
// slowly over the ground, and a software renderer shades far more fragments than vertices.
in vec3 Position;
in vec2 TexCoord;
in vec2 Normal;
uniform mat4 Projection;
uniform mat4 Modelview;
uniform mat4 Model;
uniform float Altitude;
uniform vec3 AirRayleigh;      // extinction per metre at sea level: molecules
uniform vec3 AirMie;           // and haze
uniform vec2 AirScaleHeights;  // metres over which each density falls by e: molecules, haze
uniform vec2 AirEyeDensity;    // each density at the eye, as a share of its sea-level one
out vec2 vTex;
out vec2 vNormal;
out vec3 vWorld;
out float vHeight;
out float vDistance;
out vec3 vAir;  // share of the ground's light that reaches the eye, red, green, blue
// The relief's shadows: the share of the sun each point of the ground sees, on a grid whose offset
// from the frame's origin (x, z) and one over its side in metres ReliefShadowFrame holds; read
// per vertex (the share changes over a grid cell of 100 m, finer than the vertices only far off).
uniform sampler2D ReliefShadow;
uniform float ReliefShadowOn;  // 1 when some ground lies in the relief's shadow
uniform vec3 ReliefShadowFrame;
out float vSunlit;
#ifdef USE_SHADOWS
// The flight game's shadow: where the point falls in the view from the sun (orthographic).
uniform mat4 ProjectionDepth;
uniform mat4 ModelviewDepth;
out vec3 vShadow;
#endif

// The mean of the density exp(−h / scale) along a straight path from the eye's altitude h0, where
// it is e0, to h1: its integral over the height difference, divided by it (the first terms of the
// series when level).
float meanDensity(float h0, float e0, float h1, float scale) {
  float d = (h1 - h0) / scale;
  return abs(d) > 1e-3 ? (e0 - exp(-h1 / scale)) / d : e0 * (1.0 - 0.5 * d);
}

void main() {
  vec4 world = Model * vec4(Position.x, Position.y - Altitude, Position.z, 1.0);
  vec4 eye = Modelview * world;
  vTex = TexCoord;
  vNormal = Normal;
  vWorld = world.xyz;
  vHeight = Position.y;
  vDistance = length(eye.xyz);
  // The molecules' density changes little over the heights of a view: the series is close enough.
  float d = (Position.y - Altitude) / AirScaleHeights.x;
  vec3 opticalDepth = AirRayleigh * (AirEyeDensity.x * (1.0 - d * (0.5 - d / 6.0))) +
                      AirMie * meanDensity(Altitude, AirEyeDensity.y, Position.y, AirScaleHeights.y);
  vAir = exp(-opticalDepth * vDistance);
  vSunlit = ReliefShadowOn > 0.5 ? textureLod(ReliefShadow, (Position.xz + ReliefShadowFrame.xy) * ReliefShadowFrame.z, 0.0).r
                                  : 1.0;
  gl_Position = Projection * eye;
#ifdef USE_SHADOWS
  vShadow = (ProjectionDepth * (ModelviewDepth * world)).xyz * 0.5 + 0.5;
#endif
}
