#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QVariant>

// One row of every card in a CardView: a field shown as text, as a tick box
// or as a picture. Rows are QObjects so they carry an objectName
// ("CardView_Search_Selected") that windows and tests find them by.
class CardRow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardRow)

public:
    enum class Kind
    {
        Text,
        CheckBox,
        Picture,
        Button, // not bound to a field: one picture button
    };

    CardRow(const QString& fieldName, Kind kind, QObject* parent = nullptr);

    QString fieldName;
    Kind kind = Kind::Text;
    bool visible = true;
    int width = 0;            // fixed width in pixels; 0 = the width of its layer
    int lineCount = 1;        // lines of height this row spans
    bool beginsLayer = false; // starts a new column of rows to the right
    // Takes the room left on the line beside the fixed-width rows before it
    // (a title beside its flag); on a line of its own, the layer's width.
    bool restOfLine = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString caption;
    bool captionVisible = true;
    bool editable = false;
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
    QColor textColor;      // invalid = the palette's text colour
    QPixmap buttonPicture; // for Button rows
};
