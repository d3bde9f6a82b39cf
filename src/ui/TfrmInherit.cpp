#include "ui/TfrmInherit.h"

#include "platform/CharWidth.h"
#include "ui/SharedState.h"

TfrmInherit::TfrmInherit(QWidget* parent, const QString& englishFile, const QString& chineseFile)
    : QWidget(parent), lmBrisovaManager(englishFile, chineseFile)
{
    // Closing a window frees it; its window variable (a QPointer) clears itself.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 350);
    // Hosted windows share one cell of the host panel: each paints its whole
    // area, so the window beneath never shows through its empty parts.
    setAutoFillBackground(true);
    lmBrisovaManager.setCurrentLanguageIndex(LanguageFlag);
    OnLine = true;
    ls_cn_en = (LanguageFlag == 1) ? QStringLiteral("cn") : QStringLiteral("en");
}

TfrmInherit::~TfrmInherit() = default;

QString TfrmInherit::SplitByCharWidth(const QString& text, const QString& mode) const
{
    return CharWidth::splitByCharWidth(text, mode);
}

void TfrmInherit::applyLanguage()
{
    lmBrisovaManager.translateComponents(this);
}
