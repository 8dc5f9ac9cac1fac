#include "render/GlProgram.h"

#include "platform/Log.h"
#include "platform/Paths.h"
#include "render/ShaderText.h"

namespace render {

GLint GlProgram::attribute(const std::string& key) const {
  auto it = attributes.find(key);
  return it == attributes.end() ? -1 : it->second;
}

GLint GlProgram::uniform(const std::string& key) const {
  auto it = uniforms.find(key);
  return it == uniforms.end() ? -1 : it->second;
}

platform::Result<GLuint> compileShader(const std::string& name, GLenum type, const std::vector<std::string>& flags) {
  auto path = platform::Resources::find(name, "glsl");
  std::optional<std::string> source;
  if (path) source = platform::readFile(*path);
  if (!source)
    return platform::Error{"Error loading shader: " +
                           (path ? "cannot read " + path->string() : "no resource " + name + ".glsl")};
  const std::string text = shaderText(*source, flags);
  GLuint shader = glCreateShader(type);
  const char* data = text.c_str();
  const GLint length = static_cast<GLint>(text.size());
  glShaderSource(shader, 1, &data, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char message[256] = {0};
    glGetShaderInfoLog(shader, sizeof(message), nullptr, message);
    glDeleteShader(shader);
    return platform::Error{"shader " + name + " does not compile: " + message};
  }
  return shader;
}

platform::Result<GlProgram> buildProgram(const std::string& name, const std::string& vertexSource,
                                         const std::string& fragmentSource, const std::vector<std::string>& flags,
                                         const std::vector<std::string>& attributeNames,
                                         const std::vector<std::string>& uniformNames) {
  GlProgram program;
  program.name = name;
  auto vertex = compileShader(vertexSource, GL_VERTEX_SHADER, flags);
  if (!vertex) return vertex.error();
  auto fragment = compileShader(fragmentSource, GL_FRAGMENT_SHADER, flags);
  if (!fragment) {
    glDeleteShader(*vertex);
    return fragment.error();
  }
  program.vertexShader = *vertex;
  program.fragmentShader = *fragment;
  program.programHandle = glCreateProgram();
  glAttachShader(program.programHandle, program.vertexShader);
  glAttachShader(program.programHandle, program.fragmentShader);
  glLinkProgram(program.programHandle);
  GLint ok = GL_FALSE;
  glGetProgramiv(program.programHandle, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char message[256] = {0};
    glGetProgramInfoLog(program.programHandle, sizeof(message), nullptr, message);
    deleteProgram(program);
    return platform::Error{"program " + name + " does not link: " + message};
  }
  glUseProgram(program.programHandle);
  for (const auto& attribute : attributeNames) {
    GLint location = glGetAttribLocation(program.programHandle, attribute.c_str());
    program.attributes[attribute] = location;
    if (location >= 0) glEnableVertexAttribArray(static_cast<GLuint>(location));
  }
  for (const auto& uniform : uniformNames)
    program.uniforms[uniform] = glGetUniformLocation(program.programHandle, uniform.c_str());
  return program;
}

void deleteProgram(GlProgram& program) {
  if (program.programHandle) {
    if (program.vertexShader) glDetachShader(program.programHandle, program.vertexShader);
    if (program.fragmentShader) glDetachShader(program.programHandle, program.fragmentShader);
    glDeleteProgram(program.programHandle);
  }
  if (program.vertexShader) glDeleteShader(program.vertexShader);
  if (program.fragmentShader) glDeleteShader(program.fragmentShader);
  program.programHandle = program.vertexShader = program.fragmentShader = 0;
}

}  // namespace render
