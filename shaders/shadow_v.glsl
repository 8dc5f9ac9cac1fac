// Flight game: the plane seen from the light, into the shadow target.
in vec3 Position;
uniform mat4 ProjectionDepth;
uniform mat4 ModelviewDepth;
uniform mat4 R;
uniform mat4 T;
uniform mat4 S;

void main() {
  gl_Position = ProjectionDepth * ModelviewDepth * T * R * S * vec4(Position, 1.0);
}
