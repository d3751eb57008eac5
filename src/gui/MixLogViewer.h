#pragma once

#include "MixLogChartView.h"

#include <QList>
#include <QWidget>

#include <functional>

class QComboBox;
class QIODevice;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

namespace zcv {
class UserPrompts;
}

namespace zcv::gui {

class MixLogFilterModel;
class MixLogTableModel;

// "Mix Log Viewer": a mix log file as a table, as four charts and as the statistics of the
// selected batches, with exports to CSV, PNG and PDF. Reads the file when opened and on
// "Reload", and does not follow it in between.
class MixLogViewer final : public QWidget
{
    Q_OBJECT
public:
    explicit MixLogViewer(UserPrompts& prompts, QWidget* parent = nullptr);
    ~MixLogViewer() override;

    // Reads path and shows it; a file that cannot be read is reported and the viewer keeps what
    // it showed. False then.
    bool openFile(const QString& path);
    const QString& file() const { return file_; }

    const MixLogTableModel& model() const { return *model_; }
    const MixLogFilterModel& filter() const { return *filter_; }
    // The table's rows that the charts show, in the log's order: the chart's point i is row
    // chartRows()[i] of model().
    const QList<int>& chartRows() const { return chartRows_; }

    QPushButton* openButton = nullptr;
    QPushButton* reloadButton = nullptr;
    QComboBox* recipeFilter = nullptr; // "All recipes", then each recipe of the log
    QComboBox* methodFilter = nullptr; // "All methods", then each control method of the log
    QTableView* table = nullptr;
    QLabel* countsLabel = nullptr; // the reader's counts
    QList<MixLogChartView*> charts;
    QList<QPushButton*> savePngButtons; // one under each chart
    QLabel* statsLabel = nullptr;
    QTableWidget* statsTable = nullptr;
    QComboBox* csvStyleBox = nullptr;
    QPushButton* saveCsvButton = nullptr;
    QPushButton* savePdfButton = nullptr;
    QPushButton* closeButton = nullptr;

private:
    void buildControls();
    // "Reload" and the buttons that save, which need an open log.
    QList<QPushButton*> exportButtons() const;
    void openButton_Click();
    void reloadButton_Click();
    void saveCsvButton_Click();
    void savePngButton_Click(int chart);
    void savePdfButton_Click();
    void filter_Changed();
    void chart_PointClicked(int point);

    // Fills the filter boxes from the log, keeping the choices the log still has.
    void fillFilters();
    // The charts show the rows the filter lets through.
    void showCharts();
    // The selected rows marked in the charts, and their statistics.
    void showSelection();
    // The selected rows of the model, in the log's order.
    QList<int> selectedRows() const;
    // Writes path through write, replacing a file there only once complete; says so when it
    // cannot.
    void saveFile(const QString& path, const std::function<bool(QIODevice&)>& write);

    UserPrompts& prompts_;
    MixLogTableModel* model_;
    MixLogFilterModel* filter_;
    QString file_;
    QList<int> chartRows_;
    QList<int> pointOfRow_; // per model row: its point in the charts, or -1
};

} // namespace zcv::gui
