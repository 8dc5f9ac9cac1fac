// Flight game: the caster's depth from the light in two bytes (red the coarse part, green the
// fine one); alpha 1 marks where it is.
precision highp float;
uniform vec2 zFarNear;
out vec4 fragColor;

void main() {
  float d = gl_FragCoord.z * 255.0;
  fragColor = vec4(floor(d) / 255.0, fract(d), 0.0, 1.0);
}
