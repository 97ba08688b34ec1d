/*
 * Turns a folder of XML files into the rows of the repository list, and maps between kind numbers,
 * kind texts and event languages. LoadCodeItems takes the text of the wanted kind from
 * CodeKindText and compares it with what each file says it is for. No state is kept between calls,
 * so each load reads the folder anew.
 */
#include "appearance/CodeRepositoryItems.h"

#include "appearance/CodeItemFile.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace brimvale::appearance
{

QString CodeKindText(int kind)
{
    switch (kind) {
    case ckClient:
        return QStringLiteral("Client");
    case ckTemplate:
        return QStringLiteral("Template");
    default:
        return QStringLiteral("Server");
    }
}

int CodeKindOfLanguage(const QString& eventLanguage)
{
    if (eventLanguage.compare(QLatin1String("JavaScript"), Qt::CaseInsensitive) == 0)
        return ckClient;
    if (eventLanguage.compare(QLatin1String("Template"), Qt::CaseInsensitive) == 0)
        return ckTemplate;
    return ckServer;
}

std::vector<CodeRepositoryItem> LoadCodeItems(const QString& folder, int kind)
{
    std::vector<CodeRepositoryItem> items;
    // A number outside the enum, such as 7, becomes "Server" here, so it lists the server items.
    const QString wanted = CodeKindText(kind);
    const QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::NoSort);
    int next = 0;
    for (const QFileInfo& file : files) {
        // Each file on its own: one that cannot be taken over leaves the others in the list.
        try {
            const std::unique_ptr<IXMLHvcodeType> code = LoadHvcode(file.filePath());
            if (code->NodeName() != QLatin1String("hv-code") ||
                code->GetFor().compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            CodeRepositoryItem item;
            item.Name = code->GetName();
            item.Version = code->GetVersion();
            item.Type = code->GetType();
            item.Author = code->GetAuthor();
            item.Description = code->GetDescription().trimmed();
            item.File = file.fileName();
            // The counter moves after the checks above, so a foreign file uses up no number: of
            // three files with the second one foreign, the first gets 0 and the third gets 1.
            item.ID = next++;
            item.Code = code->GetCode();
            item.GlobalCode = code->GetGlobalcode();
            items.push_back(std::move(item));
        } catch (const std::exception&) {
        }
    }
    return items;
}

bool HasGlobalCode(const QString& globalCode)
{
    return !globalCode.trimmed().isEmpty();
}

} // namespace brimvale::appearance
