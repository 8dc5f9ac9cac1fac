// AR mode: the camera picture on a screen quad.
in vec3 Position;
in vec2 TexCoord;
uniform mat4 Projection;
uniform mat4 Modelview;
out vec2 vTex;

void main() {
  vTex = TexCoord;
  gl_Position = Projection * Modelview * vec4(Position, 1.0);
}
