#pragma once

// What the benchmarks that open windows share: message boxes written to the
// error output instead of shown, and pages of cards that settle at once when
// pictures are not what is measured.

#include "platform/ClientDataSet.h"
#include "ui/MessageBox.h"
#include "ui/SetViewPage.h"

#include <cstdio>

namespace BenchWindows {

// Every message box is answered OK (or Yes) and its text written to stderr.
inline void reportMessageBoxes()
{
    MessageBox::setInterceptor([](const MessageBox::Shown& box) {
        std::fprintf(stderr, "message: %s\n", qPrintable(box.text));
        return true;
    });
}

// No picture threads: every page of cards settles as soon as it is shown.
inline void settlePicturesAtOnce()
{
    SetViewPage::setPictureSetter([](ClientDataSet*, const QString&, QProgressBar*, bool, bool* settled) {
        if (settled)
            *settled = true;
    });
}

} // namespace BenchWindows
