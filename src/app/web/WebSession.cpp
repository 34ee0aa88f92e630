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

WebSession::WebSession(const Options& options, std::ostream& out, std::ostream& err)
    : err_(err), session_(options, out, err) {}

WebSession::~WebSession() = default;

int WebSession::Start() { return session_.Start(); }

int WebSession::RunHeadless() {
  HeadlessRunner::Run(session_.GetApp(), session_.GetOptions().frames, session_.FrameSeconds());
  return session_.Finish(0);
}

int WebSession::RunOnPage(std::unique_ptr<WebSession> session, std::ostream& err) {
  Session& run = session->session_;
  const Options& options = run.GetOptions();
  session->page_ = std::make_unique<WebPage>(run.GetApp(), options.frames, run.FrameSeconds());
  if (!session->page_->Open({options.fontPath, DataLocation::Resolve(options.dataDir)}, err)) return 1;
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
  session_.Finish(0);  // OnApplicationQuit may still save
  page_->Close();      // writes the preferences out
  page_.reset();
}
