// Flight game: the plane model.
in vec3 Position;
in vec2 TexCoord;
in vec3 Normal;
uniform mat4 Projection;
uniform mat4 Modelview;
uniform mat4 R;
uniform mat4 T;
uniform mat4 S;
uniform float Altitude;
out vec2 vTex;
out vec3 vNormal;
out vec3 vWorld;

void main() {
  vec4 world = T * R * S * vec4(Position, 1.0);
  vTex = TexCoord;
  vNormal = mat3(R) * Normal;
  vWorld = world.xyz;
  gl_Position = Projection * Modelview * world;
}
