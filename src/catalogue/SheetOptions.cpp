#include "catalogue/SheetOptions.h"

#include "platform/LanguageManager.h"

SheetTexts SheetTexts::load(bool chinese)
{
    SheetTexts texts;
    texts.chinese = chinese;
    LanguageManager language(QStringLiteral("Mui\\1033\\EnSelectionSheet"),
                             QStringLiteral("Mui\\2052\\SelectionSheet"));
    language.setCurrentLanguageIndex(chinese ? 1 : 0);
    auto take = [&](QString& text, const char* key) {
        const QString found = language.translate(QString::fromLatin1(key));
        if (!found.isEmpty())
            text = found;
    };
    take(texts.client, "SheetClient");
    take(texts.page, "SheetPage");
    take(texts.origin, "SheetOrigin");
    take(texts.category, "SheetCategory");
    take(texts.colour, "SheetColour");
    take(texts.density, "SheetDensity");
    take(texts.absorption, "SheetAbsorption");
    take(texts.compressive, "SheetCompressive");
    take(texts.flexural, "SheetFlexural");
    take(texts.suppliers, "SheetSuppliers");
    take(texts.noSupplier, "SheetNoSupplier");
    take(texts.suppliersOffline, "SheetSuppliersOffline");
    take(texts.noStones, "SheetNoStones");
    return texts;
}
