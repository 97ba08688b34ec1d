#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace brimvale::configuration
{

// The user-level dialog, created at start-up and kept for the whole run: the name and the
// default permissions of a new user level.
class TfrmUserLevel : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmUserLevel(QWidget* parent = nullptr);

    // Shows the dialog with the name and the mask's boxes; on OK gives the typed name and the
    // ticked bits and returns true, otherwise leaves both as they were. With checkExist the
    // names of UserLevels (and Administrator) are refused.
    bool Execute(QString& desc, int& permit, bool checkExist);

    QStringList& UserLevels() { return m_userLevels; }
    QLineEdit* edDesc() const { return m_edDesc; }
    QCheckBox* Box(const QString& name) const;
    int CheckedPermit() const;

    // Runs the dialog modally; tests answer in its place. Empty: QDialog::exec.
    void SetRunner(std::function<int(TfrmUserLevel&)> runner) { m_runner = std::move(runner); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edDesc;
    std::vector<std::pair<QCheckBox*, int>> m_boxes;
    bool m_checkExist = false;
    QStringList m_userLevels;
    std::function<int(TfrmUserLevel&)> m_runner;
};

} // namespace brimvale::configuration
