#include "GenerationSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The project data of records owned by users: the user table's ID fields and each object's
// owner field, its rights on every record and its place on the permission page.

using brimvale::test::DemoGeneration;

TEST_F(DemoGeneration, ProjectDataHoldsTheOwnerFieldsAndThePermissionPageObjects)
{
    project()->Database()->SetUserIdField(QStringLiteral("EmployeeID"));
    project()->Database()->SetParentUserIdField(QStringLiteral("ReportsTo"));
    table("orders")->SetProperty(QStringLiteral("TblUserIDFld"), QStringLiteral("EmployeeID"));
    table("orders")->SetProperty(QStringLiteral("TblAllowViewAll"), 104);
    table("orders")->SetProperty(QStringLiteral("TblUserLevelPriv"), true);
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    const QJsonObject data = QJsonDocument::fromJson(m_engine->GenerationData()).object();

    // (the user table's fields, whether or not an account page is on)
    const QJsonObject security = data.value("security").toObject();
    EXPECT_EQ(security.value("userIdField").toString(), QStringLiteral("EmployeeID"));
    EXPECT_EQ(security.value("parentUserIdField").toString(), QStringLiteral("ReportsTo"));
    for (const QJsonValue& o : data.value("objects").toArray()) {
        const QJsonObject obj = o.toObject();
        const bool orders = obj.value("name").toString() == QLatin1String("orders");
        EXPECT_EQ(obj.value("userIdField").toString(),
                  orders ? QStringLiteral("EmployeeID") : QString());
        EXPECT_EQ(obj.value("allowViewAll").toInt(), orders ? 104 : 0);
        EXPECT_EQ(obj.value("userLevelPriv").toBool(), orders);
    }
}
