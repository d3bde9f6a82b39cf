/*
 * Creates a card row whose caption starts out as the field name.
 */
#include "ui/CardRow.h"

CardRow::CardRow(const QString& fieldName_, Kind kind_, QObject* parent)
    : QObject(parent), fieldName(fieldName_), kind(kind_), caption(fieldName_)
{
}
