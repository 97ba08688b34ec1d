#pragma once

#include <QDialog>

namespace brimvale::configuration
{

// The user-level dialog, created at start-up and kept for the whole run.
class TfrmUserLevel : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmUserLevel(QWidget* parent = nullptr);
};

} // namespace brimvale::configuration
