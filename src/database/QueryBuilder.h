#pragma once

#include <QDialog>

namespace brimvale::database
{

// The custom-view dialog, created at start-up and kept for the whole run.
class TfrmQueryBuilder : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmQueryBuilder(QWidget* parent = nullptr);
};

} // namespace brimvale::database
