// Constellation lines on the sky sphere.
in vec3 Position;
uniform mat4 Projection;
uniform mat4 Modelview;
uniform vec3 OriginCoord;

void main() {
  gl_Position = Projection * Modelview * vec4(Position + OriginCoord, 1.0);
}
