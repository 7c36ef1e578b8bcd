/*
 * Asks the graphics driver for its version, renderer and vendor, which it tells only while a
 * context is current. Each of the two paths, GLX and EGL, makes a legacy and a core context, makes
 * them current in turn and notes the facts of those that work. EGL is tried only when GLX yields
 * no facts at all, so one answer never mixes the two.
 */
#include "q7-os/opengl.hpp"

#include <epoxy/egl.h>
#include <epoxy/glx.h>

#include <array>

namespace q7::os {
namespace {

/// The first version with a core profile. Drivers answer with the newest that is compatible with it.
constexpr int core_major = 3;
constexpr int core_minor = 2;
constexpr int surface_size = 16;

std::string gl_text(GLenum name)
{
    // `glGetString` gives null on an error, and a `std::string` must not be built from null.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text == nullptr ? "" : text;
}

GlContextFacts current_context_facts(std::string_view source)
{
    return {gl_text(GL_VERSION), gl_text(GL_RENDERER), gl_text(GL_VENDOR), source};
}

GLXContext create_glx_core_context(Display* display, GLXFBConfig config)
{
    constexpr std::array attributes{GLX_CONTEXT_MAJOR_VERSION_ARB, core_major, GLX_CONTEXT_MINOR_VERSION_ARB,
                                    core_minor, 0};
    // The function belongs to an extension, so it may be called only after the extension is found.
    // Without it the result is null, and the caller skips the core context.
    const bool offered = epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_ARB_create_context");
    return offered ? glXCreateContextAttribsARB(display, config, nullptr, True, attributes.data()) : nullptr;
}

std::vector<GlContextFacts> query_glx()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || !epoxy_has_glx(display)) {
        return {};
    }
    // A context that is refused raises an X error, which by default ends the process.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    constexpr std::array wanted{GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, 0};
    int count = 0;
    const auto* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted.data(), &count);
    if (configs == nullptr || count == 0) {
        return {};
    }
    constexpr std::array size{GLX_PBUFFER_WIDTH, surface_size, GLX_PBUFFER_HEIGHT, surface_size, 0};
    // GLX needs a drawable to make a context current; this small off-screen one spares a window.
    const auto surface = glXCreatePbuffer(display, *configs, size.data());

    std::vector<GlContextFacts> facts;
    // Both contexts are created before either is made current. In the loop each success replaces
    // the current context, so the facts read next belong to the one just bound.
    for (auto* context : {glXCreateNewContext(display, *configs, GLX_RGBA_TYPE, nullptr, True),
                          create_glx_core_context(display, *configs)}) {
        if (context != nullptr && glXMakeContextCurrent(display, surface, surface, context) == True) {
            facts.push_back(current_context_facts("glx"));
        }
    }
    return facts;
}

std::vector<GlContextFacts> query_egl()
{
    auto* display = epoxy_has_egl() ? eglGetDisplay(EGL_DEFAULT_DISPLAY) : EGL_NO_DISPLAY;
    // EGL starts out bound to OpenGL ES, so desktop OpenGL has to be chosen before any context is
    // created.
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE ||
        eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        return {};
    }
    // A surface type of 0 asks for no kind of surface. Left out, it would default to window
    // support and rule out configurations that lack it; none is needed, as the contexts are bound
    // without a surface.
    constexpr std::array wanted{EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(display, wanted.data(), &config, 1, &count) != EGL_TRUE || count == 0) {
        return {};
    }

    constexpr std::array core{EGL_CONTEXT_MAJOR_VERSION, core_major, EGL_CONTEXT_MINOR_VERSION, core_minor, EGL_NONE};
    std::vector<GlContextFacts> facts;
    for (auto* context : {eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr),
                          eglCreateContext(display, config, EGL_NO_CONTEXT, core.data())}) {
        if (context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE) {
            facts.push_back(current_context_facts("egl"));
        }
    }
    return facts;
}

} // namespace

std::vector<GlContextFacts> query_opengl()
{
    const auto facts = query_glx();
    return facts.empty() ? query_egl() : facts;
}

} // namespace q7::os
