#pragma once

#include "engine/BVPFwd.h"
#include "engine/EngineShared.h"
#include "engine/PropertySet.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace brimvale::engine
{

class ProjectFileSink;

// The project file: XML, UTF-8, root <BrimvaleProject version="1">. Each engine object is one
// element whose attributes are its properties that differ from their defaults, in declaration
// order, so the file reads well and diffs cleanly:
//
//   <BrimvaleProject version="1">
//     <Project ProjectName="shop" .../>
//     <Setting name="GenAll" type="bool" value="true"/>        named settings
//     <Database DatabaseType="SQLITE" ...>                     present once connected
//       <Table TblName="orders" TblType="TABLE" ...>
//         <Field FldName="id" FldType="3" .../>
//         <File Id="list" .../>                                 the object's output files
//       </Table>
//     </Database>
//     <LinkDatabase .../>
//     <Relationship MasterTable=".." DetailTable=".."><FieldPair master=".." detail=".."/>
//     <Menu .../>
//     <Code ScriptType=".." ... Code=".."/>
//     <Extension Name=".."><Setting scope="table" table=".." name=".." type=".." value=".."/>
//     <Phrase kind="field" lang=".." owner=".." field=".." id=".." text=".."/>
//     <File .../>                                               the project's "Other files"
//   </BrimvaleProject>
//
// Texts are kept in attributes, which the writer escapes (line breaks as character
// references) and the reader takes without whitespace normalisation, so every character a
// text may hold survives. Booleans are written "true"/"false".
class ProjectFile
{
public:
    static constexpr int FormatVersion = 1;

    // The file's contents: as bytes, streamed to a device (false when it refused a write), or
    // as the elements the file is made of.
    static QByteArray write(const BVPProject& project);
    static bool write(const BVPProject& project, QIODevice& device);
    static void write(const BVPProject& project, ProjectFileSink& out);

    // Reads a project from file contents. On failure returns null and sets `error` to a
    // sentence naming what is wrong (not XML, truncated, not UTF-8, content outside the root
    // element, an attribute given twice, not a project file, no <Project> element, an unknown
    // element or property, a value that is not of the property's type). `fileName` is only
    // used in messages. The contents are parsed in place; `original` gives them back
    // unchanged for the line numbers of messages (without it a copy is kept).
    static BVPProjectPtr read(QByteArray data, const QString& fileName,
                              std::shared_ptr<EngineShared> engine, QString& error,
                              const std::function<QByteArray()>& original = {});

    // Whether the contents parse as a project file, without building the objects.
    static bool looksLikeProject(const QByteArray& data, QString& error);
};

} // namespace brimvale::engine
