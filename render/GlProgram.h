#pragma once
// One linked shader program with its attribute and uniform locations, looked up once after
// linking (−1 for a name the program does not use; setting such a uniform does nothing).
#include <GLES3/gl3.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Result.h"

namespace render {

struct GlProgram {
  std::string name;
  GLuint programHandle = 0;
  GLuint vertexShader = 0;
  GLuint fragmentShader = 0;
  std::unordered_map<std::string, GLint> attributes;
  std::unordered_map<std::string, GLint> uniforms;

  GLint attribute(const std::string& key) const;
  GLint uniform(const std::string& key) const;
  bool exists() const { return programHandle != 0; }
};

// Loads "<name>.glsl", puts the version line and the flags in front, compiles it. A missing
// source ("Error loading shader: …") or a compile error (with its log) is the error.
platform::Result<GLuint> compileShader(const std::string& name, GLenum type, const std::vector<std::string>& flags);

// Compiles both shaders, links, enables every attribute once and looks up every uniform.
// A shader's error or a link error (with its log) is the error; nothing is left behind then.
platform::Result<GlProgram> buildProgram(const std::string& name, const std::string& vertexSource,
                                         const std::string& fragmentSource, const std::vector<std::string>& flags,
                                         const std::vector<std::string>& attributeNames,
                                         const std::vector<std::string>& uniformNames);

// Deletes the program and its shaders and clears the names.
void deleteProgram(GlProgram& program);

}  // namespace render
