// Sky box: a cube around the camera, sampled by direction.
in vec3 Position;
uniform mat4 Projection;
uniform mat4 Modelview;
uniform vec3 OriginCoord;
out vec3 vDirection;

void main() {
  vDirection = Position;
  vec4 p = Projection * Modelview * vec4(Position + OriginCoord, 1.0);
  gl_Position = p.xyww;
}
