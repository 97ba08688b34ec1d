/*
 * Carries locale settings between JSON text and the rows of a property grid, matching members to
 * rows by name. ApplyLocaleValues converts each JSON value to suit the kind of its row, and
 * BuildLocaleJson writes the editor rows back as one compact object. Category rows are skipped in
 * both directions.
 */
#include "configuration/LocaleFile.h"

#include "platform/PlatformError.h"
#include "platform/gui/PropertyGrid.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace brimvale::configuration
{

using platform::PropertyGridRow;
using platform::PropertyKind;

namespace
{

bool IsCheckRow(const PropertyGridRow* row)
{
    return row->Kind() == PropertyKind::Check || row->Kind() == PropertyKind::Check3;
}

QString NumberText(double number)
{
    const qint64 whole = qint64(number);
    // Whole numbers are written without fraction or exponent: 2.0 gives "2". For 2.5 the cast
    // yields 2, which differs, so the general format with 17 digits is used.
    if (double(whole) == number)
        return QString::number(whole);
    return QString::number(number, 'g', 17);
}

// A JSON string literal, quotes included.
QByteArray StringLiteral(const QString& text)
{
    // A string is wrapped in an array because QJsonDocument takes an array or object; cutting the
    // first and last byte turns ["a"] into "a" with its escapes intact.
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

void ApplyLocaleValues(const QByteArray& json, platform::PropertyGrid& grid)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return;
    if (!document.isObject())
        throw platform::PlatformError(QStringLiteral("The locale file is not a JSON object."));
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        PropertyGridRow* row = grid.Row(it.key());
        if (!row || row->IsCategory())
            continue;
        const QJsonValue value = it.value();
        if (value.isNull()) {
            row->SetValue(QVariant());
        } else if (value.isBool()) {
            row->SetValue(value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        } else if (value.isDouble()) {
            const QString text = NumberText(value.toDouble());
            // On a check row 0 gives "False", while 0.5 or -1 gives "True".
            if (IsCheckRow(row))
                row->SetValue(text == QLatin1String("0") ? QStringLiteral("False")
                                                         : QStringLiteral("True"));
            else if (row->Kind() == PropertyKind::Spin)
                row->SetValue(value.toDouble());
            else
                row->SetValue(text);
        } else if (value.isString()) {
            row->SetValue(value.toString());
        } else {
            row->SetValue(QString::fromUtf8(
                value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
        }
    }
}

QByteArray BuildLocaleJson(const platform::PropertyGrid& grid)
{
    QByteArray out;
    for (const PropertyGridRow* row : grid.Rows()) {
        if (row->IsCategory())
            continue;
        // An empty buffer marks the first member written; a row index would not do, since category
        // rows are skipped.
        out += out.isEmpty() ? "{" : ",";
        out += StringLiteral(row->objectName());
        out += ':';
        const QString text = row->Text();
        // This test comes before the kinds, so a check or spin row without a value becomes null
        // and not 0.
        if (!row->Value().isValid() || text.isEmpty())
            out += "null";
        else if (IsCheckRow(row))
            out += row->Value().toBool() ? "1" : "0";
        else if (row->Kind() == PropertyKind::Spin)
            out += QByteArray::number(row->Value().toLongLong());
        else
            out += StringLiteral(text);
    }
    // The brace is closed only if a row opened it, so a grid without editor rows gives empty text
    // and not "{}".
    if (!out.isEmpty())
        out += '}';
    return out;
}

} // namespace brimvale::configuration
