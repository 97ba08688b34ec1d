/*
 * Gives a project object its properties, field list and file list, and adds two things to plain
 * property access: numbered page captions and copying settings between objects. GetProperty works
 * a caption out from the multi-page label text through SplitPageLabels. CopySettingsFrom saves the
 * target's own values, copies, puts them back, and can go on to the fields.
 */
#include "engine/BVPTable.h"

#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPFiles.h"

#include <QRegularExpression>

namespace
{

std::vector<brimvale::engine::PropertyDef> definitions()
{
    return {
#include "engine/props/AsDefs.inc"
#include "engine/props/BVPTable.def"
#include "engine/props/Undef.inc"
    };
}

std::vector<brimvale::engine::PropertyAlias> aliases()
{
    return {
#include "engine/props/AsAliases.inc"
#include "engine/props/BVPTable.def"
#include "engine/props/Undef.inc"
    };
}

} // namespace

const brimvale::engine::PropertyTable& BVPTable::Properties()
{
    static const brimvale::engine::PropertyTable table("BVPTable", definitions(), aliases());
    return table;
}

// state is passed on without a move, because the base class and both lists need it.
BVPTable::BVPTable(std::shared_ptr<brimvale::engine::ProjectState> state)
    : BVPObject(Properties(), state), m_fields(std::make_shared<BVPFields>(state)),
      m_files(std::make_shared<BVPFiles>(state))
{
}

QVariant BVPTable::GetProperty(const QString& name) const
{
    static const QRegularExpression pageCaption(QStringLiteral("^TblPageCaption(\\d{1,6})$"),
                                                QRegularExpression::CaseInsensitiveOption);
    // A defined property wins over the page pattern. With labels A|B, TblPageCaption2 gives B,
    // while pages 0 and 3 give empty text. The limit of six digits keeps toInt in range.
    if (m_props.table().indexOf(name) < 0) {
        const QRegularExpressionMatch m = pageCaption.match(name);
        if (m.hasMatch()) {
            const QStringList labels = SplitPageLabels(TblMultiPageLabels());
            const int page = m.captured(1).toInt();
            return QVariant(page >= 1 && page <= labels.size() ? labels[page - 1] : QString());
        }
    }
    return BVPObject::GetProperty(name);
}

void BVPTable::CopySettingsFrom(const BVPTable& source, bool withFields)
{
    if (&source == this)
        return;
    // Values that belong to the object itself rather than to its settings: what it is (custom
    // file, custom SQL, source, link), its state (loaded, warnings, output files), its place in
    // the order and whether it is the one default object.
    static const char* const own[] = {
        "TblLoaded",       "TblCustomType",  "TblCustomSQL",        "TblSrcTable",
        "TblLinkDatabase", "TblKeyFields",   "TblWarning",          "TblOrder",
        "TblDefault",      "OutputFileList", "SavedOutputFileList", "ExpandFileTree"};
    // Runs parallel to own, and must be filled before the copy below.
    QVariant kept[std::size(own)];
    for (size_t i = 0; i < std::size(own); ++i)
        kept[i] = BVPObject::GetProperty(QLatin1String(own[i]));
    m_props.copySettingsFrom(source.m_props);
    for (size_t i = 0; i < std::size(own); ++i)
        BVPObject::SetProperty(QLatin1String(own[i]), kept[i]);
    if (!withFields)
        return;
    for (const BVPFieldPtr& target : m_fields->items()) {
        // Fields are paired by name. Those without a partner in the source stay as they are, and
        // none are added.
        const BVPFieldPtr from = source.m_fields->Item(target->FldName());
        if (from && from != target)
            target->properties().copySettingsFrom(from->properties());
    }
}

QStringList BVPTable::SplitPageLabels(const QString& text)
{
    // Bars and spaces outside quotes separate labels: "Page 1"|Other gives two, and a||b gives a,
    // an empty label and b.
    QStringList labels;
    QString current;
    bool inQuotes = false;
    bool hasItem = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one: "a""b" gives a"b.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    current += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            // Lets an empty pair of quotes count as a label.
            hasItem = true;
        } else if (c == QLatin1Char('|')) {
            labels << current;
            current.clear();
            hasItem = false;
        } else if (c == QLatin1Char(' ')) {
            // Unlike bars, repeated spaces add no empty labels.
            if (hasItem || !current.isEmpty()) {
                labels << current;
                current.clear();
                hasItem = false;
            }
        } else {
            current += c;
            hasItem = true;
        }
    }
    // Adds the last label, which has no separator after it; a| still gives just one.
    if (hasItem || !current.isEmpty())
        labels << current;
    return labels;
}
