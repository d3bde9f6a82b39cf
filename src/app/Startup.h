#pragma once

#include <functional>

class TfrmTamsker;

// The start of the program Varnelle, from the application object to the end
// of its event loop: names, style, the program folder as current folder, the
// service contracts, the diagnostic log, the language of the run, the font,
// the main window, the event loop, then the bounded stop of what still runs
// in the background and the log's end.
//
// The program runs it as it stands. A caller that plays the user's part (the
// upgrade harness, the screenshot tool, the installed program's test) runs the
// same start and adds its part through the hooks.
namespace Startup {

// How long the end of the program waits for background work (portal calls,
// picture sets and loads) before it goes on regardless.
inline constexpr int BackgroundStopMs = 1500;

struct Hooks
{
    // Once the program is set up, before the main window is made: a caller's
    // own arguments and seams (message boxes, browser, a portal of its own).
    std::function<void()> beforeMainWindow;
    // The main window, shown, before the event loop runs.
    std::function<void(TfrmTamsker& window)> mainWindowShown;
};

// The language of the run (0 English, 1 Chinese) for everything that shows
// text: the windows' language files, the program's messages, Qt's own dialogs
// and locale, and the program's name that Qt adds to window titles. Needs the
// application object.
void applyLanguage(int languageIndex);

// Runs the program; returns its exit code.
int run(int& argc, char** argv, const Hooks& hooks = {});

} // namespace Startup
