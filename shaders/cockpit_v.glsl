// Flight game: the cockpit model in front of the camera.
in vec3 Position;
in vec2 TexCoord;
uniform mat4 Projection;
uniform mat4 Modelview;
uniform mat4 R;
uniform mat4 T;
uniform mat4 S;
out vec2 vTex;

void main() {
  vTex = TexCoord;
  gl_Position = Projection * Modelview * T * R * S * vec4(Position, 1.0);
}
