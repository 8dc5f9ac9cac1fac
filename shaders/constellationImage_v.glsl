// Constellation drawings: textured triangles on the sky sphere.
in vec3 Position;
in vec2 TexCoord;
uniform mat4 Projection;
uniform mat4 Modelview;
uniform vec3 OriginCoord;
out vec2 vTex;

void main() {
  vTex = TexCoord;
  gl_Position = Projection * Modelview * vec4(Position + OriginCoord, 1.0);
}
