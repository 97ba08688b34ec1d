#pragma once

#include <memory>

// Forward declarations of the engine's object model and the shared handles the program holds.
// A handle keeps its object alive (also after the project is cleared), so code that lets
// events run while it holds one never dangles.
class BVP;
class BVPProject;
class BVPDatabase;
class BVPTables;
class BVPTable;
class BVPFields;
class BVPField;
class BVPHistoryItem;
class BVPRelationship;
class BVPDatabases;
class BVPLinkDatabase;
class BVPMenus;
class BVPMenu;
class BVPLanguage;
class BVPCode;
class BVPExtensions;
class BVPExtension;
class BVPFiles;
class BVPFile;

using BVPPtr = std::shared_ptr<BVP>;
using BVPProjectPtr = std::shared_ptr<BVPProject>;
using BVPDatabasePtr = std::shared_ptr<BVPDatabase>;
using BVPTablesPtr = std::shared_ptr<BVPTables>;
using BVPTablePtr = std::shared_ptr<BVPTable>;
using BVPFieldsPtr = std::shared_ptr<BVPFields>;
using BVPFieldPtr = std::shared_ptr<BVPField>;
using BVPHistoryItemPtr = std::shared_ptr<BVPHistoryItem>;
using BVPRelationshipPtr = std::shared_ptr<BVPRelationship>;
using BVPDatabasesPtr = std::shared_ptr<BVPDatabases>;
using BVPLinkDatabasePtr = std::shared_ptr<BVPLinkDatabase>;
using BVPMenusPtr = std::shared_ptr<BVPMenus>;
using BVPMenuPtr = std::shared_ptr<BVPMenu>;
using BVPLanguagePtr = std::shared_ptr<BVPLanguage>;
using BVPCodePtr = std::shared_ptr<BVPCode>;
using BVPExtensionsPtr = std::shared_ptr<BVPExtensions>;
using BVPExtensionPtr = std::shared_ptr<BVPExtension>;
using BVPFilesPtr = std::shared_ptr<BVPFiles>;
using BVPFilePtr = std::shared_ptr<BVPFile>;
