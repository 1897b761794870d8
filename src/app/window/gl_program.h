#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace cd::app {

// One linked shader program. The sources are written in the common part of GLSL 3.30 and
// GLSL ES 3.00; the `#version` line (and the precision an ES compiler wants) is put in front at
// run time, from the context the window got.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // Throws std::runtime_error with the compiler's log when a stage does not compile or link.
    void Build(std::string_view name, std::string_view vertex, std::string_view fragment);
    void Use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }
    // The uniform's location, looked up once; -1 when the program has none of that name.
    GLint operator[](const char* uniform);

    // "#version 330 core" on desktop OpenGL, "#version 300 es" with precisions on OpenGL ES.
    static std::string Header();

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

// Marks the GL driver libraries loaded now as never to be unloaded: what they keep to the end of the
// process is then still theirs by name when the sanitizer build reports it.
void KeepGlDriversLoaded();

}  // namespace cd::app
