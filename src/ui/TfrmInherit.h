#pragma once

#include "platform/LanguageManager.h"

#include <QWidget>

// Base of the hosted windows (catalogue, fairs, favourites, dictionary) and
// of the login window: picks the language, carries ls_cn_en and OnLine, and
// owns the window's language files. A derived window names its own language
// files, builds its components, then calls applyLanguage().
class TfrmInherit : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmInherit)

public:
    explicit TfrmInherit(QWidget* parent = nullptr, const QString& englishFile = QStringLiteral("Mui\\1033\\Brisova"),
                         const QString& chineseFile = QStringLiteral("Mui\\2052\\Brisova"));
    ~TfrmInherit() override;

    QString ls_cn_en;   // "cn" in Chinese, "en" in English
    bool OnLine = true; // always true; handed to the pager and the product window

    // The characters of text that are double-width ("A") or single-width (any other mode).
    QString SplitByCharWidth(const QString& text, const QString& mode) const;

    // A text built at run time, from this window's language file.
    QString translate(const QString& key) const { return lmBrisovaManager.translate(key); }
    const LanguageManager& languageManager() const { return lmBrisovaManager; }

protected:
    // Translates the window's components from its language file.
    void applyLanguage();

    LanguageManager lmBrisovaManager;
};
