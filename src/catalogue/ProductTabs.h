#pragma once

#include <QString>

#include <array>

class CardView;
class CorvantaServiceSoap;

// One list tab of the product window: what it asks the portal about the
// stone, how the answer is read and paged, what the list says when it is
// empty, and how its cards are laid out. The window builds, loads and retries
// every tab the same way, from the tab's line of ProductTabs::table().
struct ProductTab
{
    // How a double click on the tab's empty list tries again.
    enum class Retry
    {
        Reload,    // "loading" at once, then the tab's ordinary load
        CallAgain, // unless a call is under way: a call of two attempts whose failure reads as no connection
    };

    QString operation;  // the portal's operation; also names the call in the log
    QString answerFile; // the transformation file (XML/<answerFile>) that turns the answer into records
    QString caption;    // the tab's caption until the language file's captionKey gives one
    QString captionKey;
    QString noneKey; // language key of what the list says when the portal has nothing for the stone
    // Object names of the card view and of its page buttons.
    QString viewName;
    QString priorName;
    QString nextName;
    // The pager's settings: the fields the cards show, the picture fields, the HTML field, the date field.
    QString shownFields;
    QString pictureFields;
    QString htmlField;
    QString dateField;
    QString linkField;           // the portal page a double click on a card's picture opens
    bool trimsCondition = false; // the stone name is sent without its outer blanks
    bool timerReloads = false;   // the window's timer loads the list while it says "loading"; a failure stops it
    Retry retry = Retry::Reload;
    // Asks the portal for the list; the answer goes to the proxy's after-execute handler.
    void (*ask)(const CorvantaServiceSoap& service, const QString& condition, const QString& countryId) = nullptr;
    // Lays out the cards once the pager has made their rows.
    void (*arrangeCards)(CardView& view) = nullptr;

    // The condition the list is asked for: the stone's name, trimmed where the tab says so.
    QString conditionFor(const QString& stoneName) const;
};

namespace ProductTabs {

// The least width of a card of every tab; wider windows give more cards across.
constexpr int CardWidth = 200;

// The tabs in the order the window shows them.
enum Index
{
    Suppliers,
    Prices,
    Buyers,
    Count
};

const std::array<ProductTab, Count>& table();

} // namespace ProductTabs
