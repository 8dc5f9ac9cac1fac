// Stars: points on the sky sphere around the camera; the fourth component is the size in pixels.
in vec4 Position;
uniform mat4 Projection;
uniform mat4 Modelview;
uniform float SizeFactor;
uniform vec3 OriginCoord;

void main() {
  gl_Position = Projection * Modelview * vec4(Position.xyz + OriginCoord, 1.0);
  gl_PointSize = max(Position.w * SizeFactor, 1.0);
}
