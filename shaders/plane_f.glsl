precision highp float;
in vec2 vTex;
in vec3 vNormal;
in vec3 vWorld;
uniform sampler2D Texture;
uniform vec3 LightPosition;
uniform vec3 EyeVector;
uniform float BeaconLightLuminosity;
uniform float LightSpecular;
uniform float Luminosity;
uniform float AttenuationLight;
uniform float DisplayMode;
uniform float BurnLightFactor;
uniform float FogAltitude;
out vec4 fragColor;

void main() {
  vec3 n = normalize(vNormal);
  vec3 l = normalize(LightPosition - vWorld);
  float diffuse = max(dot(n, l), 0.0);
  vec4 tex = texture(Texture, vTex);
  vec3 c = tex.rgb * (0.3 + diffuse * Luminosity) + vec3(BeaconLightLuminosity + BurnLightFactor) * 0.1;
  c = mix(c, vec3(0.9), clamp(DisplayMode, 0.0, 1.0) * 0.7);
  fragColor = vec4(c, 1.0);
}
