#include "app/web/WebSession.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <exception>
#include <ostream>
#include <string>

#include "app/DataLocation.h"
#include "app/HeadlessRunner.h"
#include "app/web/WebPage.h"
#include "render/GlRenderer.h"

namespace {

// The page's failure screen ("tap to reload"), when there is a page.
EM_JS(void, ShowOnPage, (const char* what), {
  if (typeof window === 'undefined' || !window.rollrunFail) return;
  window.rollrunFail('The game stopped', UTF8ToString(what));
});

}  // namespace

WebSession::WebSession(const Options& options, std::optional<ReplayFile> replay, std::ostream& out,
                       std::ostream& err)
    : options_(options),
      err_(err),
      app_(options, err),
      report_(app_.GetWorld(), out, options.report, options.levels, [this] { app_.RequestQuit(); }),
      bot_(app_.GetWorld()),
      replayFile_(std::move(replay)) {}

WebSession::~WebSession() = default;

int WebSession::Start() {
  if (const int code = app_.Start(); code != 0) return code;
  if (!report_.Attach() && (options_.report || options_.levels))
    err_ << "rollrun: the main scene has no game controller; no level report\n";
  if (options_.autoplay && !bot_.Attach())
    err_ << "rollrun: the main scene has no game controller; autoplay is off\n";
  if (replayFile_) {
    replay_.emplace(app_.GetWorld(), std::move(*replayFile_), [this] { app_.RequestQuit(); });
    replayFile_.reset();
    replay_->Attach();
    frameSeconds_ = [this](std::uint64_t frame) { return replay_->FrameSeconds(frame); };
  }
  return 0;
}

int WebSession::RunHeadless() {
  HeadlessRunner::Run(app_, options_.frames, frameSeconds_);
  return app_.Shutdown();
}

int WebSession::RunOnPage(std::unique_ptr<WebSession> session, std::ostream& err) {
  session->page_ = std::make_unique<WebPage>(session->app_, session->options_.frames, session->frameSeconds_);
  if (!session->page_->Open({session->options_.fontPath, DataLocation::Resolve(session->options_.dataDir)}, err))
    return 1;
  // From here the browser's animation frames own the session (see Frame); main returns and
  // the page goes on. Each frame gets the display's timestamp, which paces the game.
  emscripten_request_animation_frame_loop(&WebSession::Frame, session.release());
  return 0;
}

EM_BOOL WebSession::Frame(double time, void* self) {
  auto* session = static_cast<WebSession*>(self);
  try {
    if (session->page_->Frame(time)) return EM_TRUE;
  } catch (const std::exception& e) {
    // Nothing above the browser's frame callback catches it: the page would freeze silently.
    ReportStopped(session->err_, e);
    session->page_->Close();  // what the store has written so far still reaches IndexedDB
    return EM_FALSE;          // the session is left as it is: its world stopped mid-frame
  }
  std::unique_ptr<WebSession> ending(session);  // the animation frames' ownership ends here
  ending->End();
  return EM_FALSE;
}

void WebSession::ReportStopped(std::ostream& err, const std::exception& e) {
  const std::string line = std::string("rollrun: the game stopped: ") + e.what();
  err << line << std::endl;
  ShowOnPage(e.what());
}

void WebSession::End() {
  app_.Shutdown();  // OnApplicationQuit may still save
  page_->Close();   // writes the preferences out
  page_.reset();
}
