/*
 * Compiles and links shader pairs that run on both desktop OpenGL and OpenGL ES, and remembers
 * where their uniforms are. Build puts the header for the current context in front of each body,
 * so a context must be current before it is called. A failure at any stage frees what was made so
 * far and throws with the driver's log. One separate function pins the loaded driver libraries in
 * memory.
 */
#include "app/window/gl_program.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace cd::app {
namespace {

// Returns a shader the caller must delete. On failure the log is read before the shader is
// deleted, as it goes with it.
GLuint Compile(GLenum stage, std::string_view name, std::string_view body) {
    std::string source = GlProgram::Header() + std::string(body);
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
        // At least one zeroed character, so data() is a valid empty string even when the driver
        // reports no log.
        std::vector<char> log(static_cast<size_t>(std::max(n, 1)));
        glGetShaderInfoLog(s, n, nullptr, log.data());
        glDeleteShader(s);
        throw std::runtime_error(std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader: " + log.data());
    }
    return s;
}

}  // namespace

// The names are copied during the walk and opened after it. The callback returns 0 to keep the
// walk going, and stops at the first matching part so that a library is listed once.
void KeepGlDriversLoaded() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            for (std::string_view part : {"_dri.so", "libgallium", "mesa", "libglapi", "libLLVM"})
                if (name.find(part) != std::string_view::npos) {
                    static_cast<std::vector<std::string>*>(data)->emplace_back(name);
                    break;
                }
            return 0;
        },
        &names);
    // Already loaded: this only marks them never to be unloaded.
    for (const std::string& n : names) dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

std::string GlProgram::Header() {
    if (!epoxy_is_desktop_gl())
        return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
               "precision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

void GlProgram::Build(std::string_view name, std::string_view vertex, std::string_view fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, name, vertex);
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, name, fragment);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // The program still holds both shaders, so this only marks them; GL frees them once no program
    // has them attached.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
        std::vector<char> log(static_cast<size_t>(std::max(n, 1)));
        glGetProgramInfoLog(p, n, nullptr, log.data());
        glDeleteProgram(p);
        throw std::runtime_error(std::string(name) + " program: " + log.data());
    }
    // The old program goes only now that the new one has linked, so a Build that throws leaves the
    // previous one usable. Cached locations belong to the old program and must go with it.
    if (id_) glDeleteProgram(id_);
    id_ = p;
    uniforms_.clear();
}

GLint GlProgram::operator[](const char* uniform) {
    auto it = uniforms_.find(uniform);
    if (it != uniforms_.end()) return it->second;
    // A result of -1 is cached as well, and glUniform calls ignore that location, so a uniform the
    // compiler dropped costs one lookup and no error.
    GLint at = glGetUniformLocation(id_, uniform);
    uniforms_.emplace(uniform, at);
    return at;
}

}  // namespace cd::app
