#include "ui/ModalDialogs.h"

#include <QApplication>

namespace {
int& openCount()
{
    static int count = 0; // main thread only, like the dialogs
    return count;
}
} // namespace

namespace ModalDialogs {

bool anyOpen()
{
    return openCount() > 0 || QApplication::activeModalWidget() != nullptr;
}

Open::Open()
{
    ++openCount();
}

Open::~Open()
{
    --openCount();
}

} // namespace ModalDialogs
