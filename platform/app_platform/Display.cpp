#include "platform/app_platform/Display.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/core/Log.h"

namespace cd {

namespace {
// SDL's video part and the GL driver stay loaded from the first display to the end of the
// process: unloading the driver and loading it again per window costs time, and a driver
// unloaded before exit hides its own bookkeeping from the leak checker's suppressions.
bool g_sdlVideoUp = false;
}  // namespace

void Display::LeaveACoreForTheGame() {
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores > 2) setenv("LP_NUM_THREADS", std::to_string(cores - 1).c_str(), /*overwrite=*/0);
}

const char* Display::GlslVersionLine() {
  // With no context current epoxy reads the version as desktop GL, the common case.
  return epoxy_is_desktop_gl() ? "#version 330 core" : "#version 300 es";
}

namespace {
// Asks SDL for the context kind the next window gets: ES 3.0 (any later ES driver answers it as
// well) or desktop 3.3 core.
void AskForContext(bool gles) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
}
}  // namespace

std::unique_ptr<Display> Display::Open(const DisplayOptions& options) {
  if (!g_sdlVideoUp) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      Log::Error(std::string("display: no video device: ") + SDL_GetError());
      return nullptr;
    }
    // Before the library loads: SDL picks GLX or EGL by the profile asked for.
    AskForContext(options.gles);
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
      Log::Error(std::string("display: no OpenGL library: ") + SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return nullptr;
    }
    g_sdlVideoUp = true;
  }
  std::unique_ptr<Display> d(new Display());

  AskForContext(options.gles);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depth ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  const int w = options.width > 0 ? options.width : 1280;
  const int h = options.height > 0 ? options.height : 720;
  d->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!d->window_) {
    Log::Error(std::string("display: cannot open a window: ") + SDL_GetError());
    return nullptr;
  }
  const char* wanted = options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
  d->context_ = SDL_GL_CreateContext(d->window_);
  if (!d->context_) {
    Log::Error(std::string("display: no ") + wanted + " context: " + SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(d->window_, d->context_);
  d->gles_ = !epoxy_is_desktop_gl();
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  d->glVersion_ = version ? version : "";
  const int have = epoxy_gl_version();
  // Whichever kind came, the shaders follow it; only too old a version is refused.
  if (have < (d->gles_ ? 30 : 33)) {
    Log::Error(std::string("display: ") + wanted + " is needed, the driver offers " +
               (d->glVersion_.empty() ? "none" : d->glVersion_));
    return nullptr;
  }
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Log::Info("display: " + d->glVersion_ + " on " + (renderer ? renderer : "an unnamed renderer"));
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  // Asked of the window's framebuffer itself: SDL's attribute query asks for the depth's size,
  // an error where there is no depth at all.
  GLint depthType = GL_NONE;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
  d->hasDepth_ = depthType != GL_NONE;
  d->hidden_ = options.hidden;
  d->RefreshSize();
  // A hidden window never gains focus; it is not in the background for that.
  d->focused_ = true;
  d->ownerThread_ = SDL_ThreadID();
  SDL_AddEventWatch(&Display::AppEventWatch, d.get());
  return d;
}

Display::~Display() {
  if (ownerThread_) SDL_DelEventWatch(&Display::AppEventWatch, this);
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
}

void Display::RefreshSize() {
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
}

void Display::AddEventListener(std::function<void(const SDL_Event&)> listener) {
  listeners_.push_back(std::move(listener));
}

void Display::SetBackground(bool minimised, bool focused, bool app) {
  const bool before = InBackground();
  minimised_ = minimised;
  focused_ = focused;
  appBackground_ = app;
  if (InBackground() != before && onBackground) onBackground(InBackground());
}

int Display::AppEventWatch(void* self, SDL_Event* event) {
  auto* d = static_cast<Display*>(self);
  int wanted = -1;
  switch (event->type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      wanted = 1;
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      wanted = 0;
      break;
    default:
      return 0;
  }
  if (SDL_ThreadID() == d->ownerThread_) {
    d->SetBackground(d->minimised_, d->focused_, wanted == 1);
    return 0;
  }
  // The game's state belongs to its own thread: hand the change over, to be served at the
  // game's next PumpEvents. No waiting for it here: SDL holds its lock of the event watchers
  // while calling this, and the game's own event pump needs that lock to get that far.
  std::lock_guard lock(d->requestMutex_);
  d->appRequest_ = wanted;
  return 0;
}

void Display::ServeAppRequest() {
  int request;
  {
    std::lock_guard lock(requestMutex_);
    request = appRequest_;
  }
  if (request < 0) return;
  SetBackground(minimised_, focused_, request == 1);
  std::lock_guard lock(requestMutex_);
  if (appRequest_ == request) appRequest_ = -1;
}

bool Display::PumpEvents() {
  ServeAppRequest();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != SDL_GetWindowID(window_)) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            closed_ = true;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            SetBackground(true, focused_, appBackground_);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
            SetBackground(false, focused_, appBackground_);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            SetBackground(minimised_, false, appBackground_);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetBackground(minimised_, true, appBackground_);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            RefreshSize();
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
    for (auto& l : listeners_) l(e);
  }
  return !closed_;
}

void Display::Present() {
  SDL_GL_SwapWindow(window_);
}

bool Display::ReadPixels(std::vector<uint8_t>& rgba) {
  if (width_ <= 0 || height_ <= 0) return false;
  SDL_GL_MakeCurrent(window_, context_);
  // Only errors of the read itself count: an earlier call's (the UI backend's) is no reason to
  // refuse the picture.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
  if (readFramebuffer_ == 0) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> raw(size_t(width_) * height_ * 4);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
  if (glGetError() != GL_NO_ERROR) {
    Log::Error("display: cannot read the frame back");
    return false;
  }
  // GL's rows start at the bottom; pictures start at the top.
  rgba.resize(raw.size());
  const size_t row = size_t(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height_ - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a picture, not a blend mask
  return true;
}

bool Display::SaveScreenshot(const std::string& pngPath) {
  std::vector<uint8_t> rgba;
  if (!ReadPixels(rgba)) return false;
  return WritePng(pngPath, width_, height_, rgba);
}

bool SaveScreenshot(Display& display, const std::string& pngPath) {
  return display.SaveScreenshot(pngPath);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) {
    Log::Error("screenshot: no picture to write to " + path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    Log::Error("screenshot: cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace cd
