#pragma once

#include "database/InstalledClients.h"

#include <QWidget>

class QComboBox;
class QPushButton;

namespace brimvale::database
{

// The Database tab of the settings pages: the database type, the connection fields and the
// Connect button.
class DatabasePage : public QWidget
{
    Q_OBJECT

public:
    explicit DatabasePage(QWidget* parent = nullptr);

    QComboBox* cbDbType() const { return m_cbDbType; }
    QPushButton* BtnConnect() const { return m_btnConnect; }

    // Offers the database types whose clients are installed; the first one is selected.
    void LoadDbTypes(const InstalledClients& clients);
    const InstalledClients& Clients() const { return m_clients; }

    // Show handler of the tab: fills the page from the open project.
    void TabDatabaseShow();

private:
    QComboBox* m_cbDbType;
    QPushButton* m_btnConnect;
    InstalledClients m_clients;
};

} // namespace brimvale::database
