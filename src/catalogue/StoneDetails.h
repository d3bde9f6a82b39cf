#pragma once

#include <QString>

class ClientDataSet;

// The texts shown about one stone, read from the current record of a dataset
// with the catalogue's stone fields, in the language the windows show: the
// product window's panels and the stone details window's printout both show
// what this reads.
struct StoneDetails
{
    // How the texts are taken from the record.
    enum class Text
    {
        AsStored, // as the record holds them
        Trimmed,  // each field without its outer blanks
    };

    QString name; // in Chinese, the Chinese name directly followed by the English one
    QString country;
    QString catalog;
    QString color;
    QString synonyms;
    QString recommendedUsage;
    QString description;
    QString density;
    QString waterAbsorption;
    QString compressiveStrength;
    QString flexuralStrength;
    QString flagFile; // the picture of the stone's country flag in the cache

    // A field the record lacks reads as empty; an inactive or empty dataset as no texts at all.
    static StoneDetails read(const ClientDataSet& stone, bool chinese, Text text);
    // The name alone, as read() gives it.
    static QString nameOf(const ClientDataSet& stone, bool chinese, Text text);
};
