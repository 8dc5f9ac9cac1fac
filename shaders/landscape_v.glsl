// Terrain: absolute heights lowered by the observer altitude, so that the eye is at height 0.
in vec3 Position;
in vec2 TexCoord;
in vec2 Normal;
uniform mat4 Projection;
uniform mat4 Modelview;
uniform mat4 Model;
uniform float Altitude;
out vec2 vTex;
out vec2 vNormal;
out vec3 vWorld;
out float vHeight;
out float vDistance;
#ifdef USE_SHADOWS
// The flight game's shadow: where the point falls in the view from the sun (orthographic).
uniform mat4 ProjectionDepth;
uniform mat4 ModelviewDepth;
out vec3 vShadow;
#endif

void main() {
  vec4 world = Model * vec4(Position.x, Position.y - Altitude, Position.z, 1.0);
  vec4 eye = Modelview * world;
  vTex = TexCoord;
  vNormal = Normal;
  vWorld = world.xyz;
  vHeight = Position.y;
  vDistance = length(eye.xyz);
  gl_Position = Projection * eye;
#ifdef USE_SHADOWS
  vShadow = (ProjectionDepth * (ModelviewDepth * world)).xyz * 0.5 + 0.5;
#endif
}
