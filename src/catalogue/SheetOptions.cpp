#include "catalogue/SheetOptions.h"

#include "platform/LanguageManager.h"

SheetTexts SheetTexts::load(bool chinese)
{
    SheetTexts texts;
    texts.chinese = chinese;
    LanguageManager language(QStringLiteral("Mui\\1033\\EnSelectionSheet"),
                             QStringLiteral("Mui\\2052\\SelectionSheet"));
    language.setCurrentLanguageIndex(chinese ? 1 : 0);
    auto translate = [&](const QString& key) { return language.translate(key); };
    auto take = [](QString& text, const QString& found) {
        if (!found.isEmpty())
            text = found;
    };
    take(texts.client, translate(QStringLiteral("SheetClient")));
    take(texts.page, translate(QStringLiteral("SheetPage")));
    take(texts.origin, translate(QStringLiteral("SheetOrigin")));
    take(texts.category, translate(QStringLiteral("SheetCategory")));
    take(texts.colour, translate(QStringLiteral("SheetColour")));
    take(texts.density, translate(QStringLiteral("SheetDensity")));
    take(texts.absorption, translate(QStringLiteral("SheetAbsorption")));
    take(texts.compressive, translate(QStringLiteral("SheetCompressive")));
    take(texts.flexural, translate(QStringLiteral("SheetFlexural")));
    take(texts.suppliers, translate(QStringLiteral("SheetSuppliers")));
    take(texts.noSupplier, translate(QStringLiteral("SheetNoSupplier")));
    take(texts.suppliersOffline, translate(QStringLiteral("SheetSuppliersOffline")));
    take(texts.noStones, translate(QStringLiteral("SheetNoStones")));
    return texts;
}
