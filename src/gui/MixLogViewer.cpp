/*
 * Shows one mix log as a sortable table, charts and statistics, and saves it as CSV, PNG or PDF.
 * openFile puts the log into the table model, the filter model narrows it to the chosen recipe and
 * method, and the table shows the result. showCharts then records which model rows the charts
 * draw, and showSelection uses that record to mark the selected points and compute the statistics,
 * so it has to run after showCharts. Row numbers exist in three forms, view row, model row and
 * chart point, and are converted where one part drives another.
 */
#include "MixLogViewer.h"

#include "MixLogCharts.h"
#include "MixLogFilterModel.h"
#include "MixLogTableModel.h"

#include "app/UserPrompts.h"
#include "mixlog/MixLogCsv.h"
#include "mixlog/MixLogStats.h"
#include "mixlog/MixLogStatsTable.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zcv::gui {
namespace {

// What a saved chart image measures, whatever the window's size.
const QSize ChartImageSize(800, 400);
// The PDF is drawn at screen resolution, so that its text has the size it has on screen.
constexpr int PdfResolution = 96;

const QString SaveFailed =
    QStringLiteral("The file could not be saved - please check the file name");

FileChoice saveChoice(const QString& name, const QString& description, const QString& pattern)
{
    return {name, description, pattern};
}

// Recipes in number order, then any that are no number.
bool recipeBefore(const QString& a, const QString& b)
{
    bool aNumber = false;
    bool bNumber = false;
    const int x = a.toInt(&aNumber);
    const int y = b.toInt(&bNumber);
    if (aNumber != bNumber) {
        return aNumber;
    }
    // Equal numbers fall back to the text, so different spellings keep a fixed order: "07", "7",
    // "9", "10", "A".
    return aNumber ? (x != y ? x < y : a < b) : a < b;
}

void fillBox(QComboBox& box, const QString& allText, QStringList values)
{
    // Read before clear() empties the box, to be looked up again among the new entries.
    const QString chosen = box.currentData().toString();
    // clear(), the first addItem and setCurrentIndex can change the index; with the signal on,
    // filter_Changed would run against a half-filled box.
    const QSignalBlocker quiet(&box);
    box.clear();
    box.addItem(allText, QString());
    for (const QString& value : values) {
        box.addItem(value, value);
    }
    // findData gives -1 for a choice the log no longer has; max turns that into 0, the entry for
    // all.
    box.setCurrentIndex(std::max(0, box.findData(chosen)));
}

} // namespace

MixLogViewer::MixLogViewer(UserPrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), prompts_(prompts), model_(new MixLogTableModel(this)),
      filter_(new MixLogFilterModel(this))
{
    setObjectName(QStringLiteral("MixLogViewer"));
    setWindowTitle(QStringLiteral("Mix Log Viewer"));
    filter_->setSourceModel(model_);
    buildControls();
    // Nothing to reload or save before a log is open.
    for (QPushButton* button : exportButtons()) {
        button->setEnabled(false);
    }
    // In this order: showSelection reads the row lists that showCharts builds. With no log yet,
    // they are empty.
    showCharts();
    showSelection();
    resize(1280, 900);
}

MixLogViewer::~MixLogViewer() = default;

// Usable only after buildControls has created the buttons. A new button that needs an open log
// belongs in this list, as the constructor disables and openFile enables what it returns.
QList<QPushButton*> MixLogViewer::exportButtons() const
{
    return QList<QPushButton*>{reloadButton, saveCsvButton, savePdfButton} + savePngButtons;
}

void MixLogViewer::buildControls()
{
    openButton = new QPushButton(QStringLiteral("Open..."), this);
    reloadButton = new QPushButton(QStringLiteral("Reload"), this);
    recipeFilter = new QComboBox(this);
    methodFilter = new QComboBox(this);
    fillBox(*recipeFilter, QStringLiteral("All recipes"), {});
    fillBox(*methodFilter, QStringLiteral("All methods"), {});
    connect(openButton, &QPushButton::clicked, this, &MixLogViewer::openButton_Click);
    connect(reloadButton, &QPushButton::clicked, this, &MixLogViewer::reloadButton_Click);
    connect(recipeFilter, &QComboBox::currentIndexChanged, this, &MixLogViewer::filter_Changed);
    connect(methodFilter, &QComboBox::currentIndexChanged, this, &MixLogViewer::filter_Changed);

    table = new QTableView(this);
    table->setModel(filter_);
    // Turning sorting on sorts at once by the header's current section, so the call with -1 has to
    // come after it.
    table->setSortingEnabled(true);
    table->sortByColumn(-1, Qt::AscendingOrder); // the log's order until a column is chosen
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    // Column widths from the first rows only: measuring ten thousand would hold up the opening.
    table->horizontalHeader()->setResizeContentsPrecision(100);
    // setModel gives the table a new selection model, so this connection has to come after it.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MixLogViewer::showSelection);
    countsLabel = new QLabel(this);

    auto* chartGrid = new QGridLayout;
    // Chart, button and kind share the index i, which the lambda captures by value. Two go to a
    // row: i = 2 lands in row 1, column 0.
    for (qsizetype i = 0; i < mixLogChartKinds().size(); ++i) {
        auto* view = new MixLogChartView(this);
        auto* save = new QPushButton(QStringLiteral("Save as PNG..."), this);
        connect(view, &MixLogChartView::pointClicked, this, &MixLogViewer::chart_PointClicked);
        connect(save, &QPushButton::clicked, this, [this, i] { savePngButton_Click(int(i)); });
        auto* cell = new QVBoxLayout;
        cell->addWidget(view, 1);
        cell->addWidget(save, 0, Qt::AlignRight);
        chartGrid->addLayout(cell, int(i / 2), int(i % 2));
        charts.append(view);
        savePngButtons.append(save);
    }

    statsLabel = new QLabel(this);
    statsTable = new QTableWidget(0, int(mixLogStatsHeader().size()), this);
    statsTable->setHorizontalHeaderLabels(mixLogStatsHeader());
    statsTable->verticalHeader()->hide();
    statsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    statsTable->verticalHeader()->setDefaultSectionSize(statsTable->fontMetrics().height() + 6);

    csvStyleBox = new QComboBox(this);
    // The style is kept as the entry's data, from which saveCsvButton_Click reads it, so the
    // entries may change places.
    csvStyleBox->addItem(QStringLiteral("Commas, decimal point"), int(CsvStyle::CommaPoint));
    csvStyleBox->addItem(QStringLiteral("Semicolons, decimal comma"),
                         int(CsvStyle::SemicolonComma));
    saveCsvButton = new QPushButton(QStringLiteral("Save as CSV..."), this);
    savePdfButton = new QPushButton(QStringLiteral("Save Charts as PDF..."), this);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    connect(saveCsvButton, &QPushButton::clicked, this, &MixLogViewer::saveCsvButton_Click);
    connect(savePdfButton, &QPushButton::clicked, this, &MixLogViewer::savePdfButton_Click);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->addWidget(openButton);
    top->addWidget(reloadButton);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Recipe:"), this));
    top->addWidget(recipeFilter);
    top->addWidget(new QLabel(QStringLiteral("Method:"), this));
    top->addWidget(methodFilter);

    auto* tablePart = new QWidget(this);
    auto* tableLayout = new QVBoxLayout(tablePart);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(table);
    tableLayout->addWidget(countsLabel);

    auto* statsPart = new QVBoxLayout;
    statsPart->addWidget(statsLabel);
    statsPart->addWidget(statsTable, 1);
    auto* lowerPart = new QWidget(this);
    auto* lower = new QHBoxLayout(lowerPart);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addLayout(chartGrid, 3);
    lower->addLayout(statsPart, 2);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(tablePart);
    splitter->addWidget(lowerPart);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("CSV:"), this));
    bottom->addWidget(csvStyleBox);
    bottom->addWidget(saveCsvButton);
    bottom->addWidget(savePdfButton);
    bottom->addStretch();
    bottom->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
}

bool MixLogViewer::openFile(const QString& path)
{
    // Read into a local first: until this has succeeded, no member or control is touched.
    Result<MixLog> log = readMixLogFile(path);
    if (!log) {
        prompts_.inform(log.text());
        return false;
    }
    file_ = path;
    setWindowTitle(QStringLiteral("Mix Log Viewer - %1").arg(QDir::toNativeSeparators(path)));
    // Taken before the next line moves the log out.
    countsLabel->setText(mixLogCountsText(log->counts));
    model_->setLog(std::move(log).value());
    for (QPushButton* button : exportButtons()) {
        button->setEnabled(true);
    }
    table->resizeColumnsToContents();
    // fillBox keeps the boxes silent, so filter_Changed is called by hand. It also replaces
    // chartRows_ and pointOfRow_, which until then describe the previous log.
    fillFilters();
    filter_Changed();
    return true;
}

void MixLogViewer::fillFilters()
{
    QStringList recipes;
    QStringList methods;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QString& recipe = model_->cell(row, MixLogTableModel::RecipeColumn);
        const QString& method = model_->cell(row, MixLogTableModel::MethodColumn);
        // An empty recipe or method gets no entry: its data would equal that of the first entry
        // and filter nothing.
        if (!recipe.isEmpty() && !recipes.contains(recipe)) {
            recipes.append(recipe);
        }
        if (!method.isEmpty() && !methods.contains(method)) {
            methods.append(method);
        }
    }
    std::sort(recipes.begin(), recipes.end(), recipeBefore);
    methods.sort();
    fillBox(*recipeFilter, QStringLiteral("All recipes"), recipes);
    fillBox(*methodFilter, QStringLiteral("All methods"), methods);
}

void MixLogViewer::openButton_Click()
{
    FileChoice choice{QString(), QStringLiteral("Mix logs (*.txt)"), QStringLiteral("*.txt"), true};
    const QString path = prompts_.chooseOpenFile(choice);
    if (!path.isEmpty()) {
        openFile(path);
    }
}

// Goes the same way as opening, so choices in the filter boxes survive if the log still has them,
// and a failed read leaves the old log on show.
void MixLogViewer::reloadButton_Click()
{
    if (!file_.isEmpty()) {
        openFile(file_);
    }
}

void MixLogViewer::filter_Changed()
{
    filter_->setRecipe(recipeFilter->currentData().toString());
    filter_->setMethod(methodFilter->currentData().toString());
    // Hiding selected rows can fire selectionChanged during the setters, when chartRows_ is still
    // the old list; these calls bring charts, marks and statistics in line again.
    showCharts();
    showSelection();
}

void MixLogViewer::showCharts()
{
    chartRows_ = filter_->shownRows();
    // The reverse of chartRows_: if rows 1, 3 and 4 of five pass the filter, chartRows_ is {1, 3,
    // 4} and pointOfRow_ is {-1, 0, -1, 1, 2}.
    pointOfRow_ = QList<int>(model_->rowCount(), -1);
    for (qsizetype i = 0; i < chartRows_.size(); ++i) {
        pointOfRow_[chartRows_[i]] = int(i);
    }
    for (qsizetype i = 0; i < charts.size(); ++i) {
        charts[i]->setChart(makeMixLogChart(mixLogChartKinds()[i], *model_, chartRows_));
    }
}

QList<int> MixLogViewer::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows()) {
        // The selection holds rows as the view has sorted and filtered them; only mapped to the
        // source do they fit the model and the log.
        rows.append(filter_->mapToSource(index).row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MixLogViewer::showSelection()
{
    const QList<int> selected = selectedRows();
    QList<bool> marked(chartRows_.size(), false);
    for (const int row : selected) {
        // A row that is not in the charts yields -1 and is passed over.
        if (const int point = pointOfRow_.value(row, -1); point >= 0) {
            marked[point] = true;
        }
    }
    for (MixLogChartView* chart : charts) {
        chart->setMarked(marked);
    }

    // The statistics of the selection, or of every shown row when none is selected.
    const QList<int>& rows = selected.isEmpty() ? chartRows_ : selected;
    statsLabel->setText(
        selected.isEmpty()
            ? QStringLiteral("Statistics of the %1 shown batches").arg(rows.size())
            : QStringLiteral("Statistics of the %1 selected batches").arg(rows.size()));
    // A smaller log with the same columns, so that mixLogStats needs no notion of a selection.
    // Model row and record index agree because setLog adds one row per record in order.
    MixLog part;
    part.sections = model_->log().sections;
    part.columns = model_->log().columns;
    part.records.reserve(rows.size());
    for (const int row : rows) {
        part.records.append(model_->log().records[row]);
    }
    const QList<RecipeStats> stats = mixLogStats(part);
    statsTable->setRowCount(int(stats.size()));
    for (qsizetype r = 0; r < stats.size(); ++r) {
        const QStringList cells = mixLogStatsRow(stats[r]);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces.
            statsTable->setItem(int(r), int(c), item);
        }
    }
    statsTable->resizeColumnsToContents();
}

void MixLogViewer::chart_PointClicked(int point)
{
    // From point to model row to view row: with chartRows_ {1, 3, 4}, point 1 is model row 3,
    // wherever sorting has put it. The index is invalid if the filter hides that row.
    const QModelIndex index = filter_->mapFromSource(model_->index(chartRows_.value(point), 0));
    if (!index.isValid()) {
        return;
    }
    // Selecting the row fires selectionChanged, so showSelection marks the point and updates the
    // statistics without a call here.
    table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    table->scrollTo(index);
}

// The steps stop at the first failure. Without commit() QSaveFile discards what was written and an
// existing file stays as it was.
void MixLogViewer::saveFile(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    QSaveFile file(path);
    // Unbuffered: a write that fails only when the buffer is flushed on commit would go
    // unnoticed, and a cut-off file would replace the earlier one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !write(file) ||
        !file.commit()) {
        prompts_.inform(SaveFailed);
    }
}

// Exports the whole log, whatever the filter or selection. The existence check comes before
// comparing paths because canonicalFilePath is empty for a missing file, and two missing files
// would look the same.
void MixLogViewer::saveCsvButton_Click()
{
    const QString path = prompts_.chooseSaveFile(
        saveChoice(QStringLiteral("ZeltoControlVMixLog.csv"), QStringLiteral("CSV files (*.csv)"),
                   QStringLiteral("*.csv")));
    if (path.isEmpty()) {
        return;
    }
    // The export replaces the file it is given; the log itself would be lost.
    if (QFileInfo::exists(path) &&
        QFileInfo(path).canonicalFilePath() == QFileInfo(file_).canonicalFilePath()) {
        prompts_.inform(QStringLiteral("The CSV file must be another file than the mix log"));
        return;
    }
    // Does not go through saveFile: saveMixLogCsv takes the path itself and returns its own error
    // text.
    if (const Result<void> saved =
            saveMixLogCsv(model_->log(), CsvStyle(csvStyleBox->currentData().toInt()), path);
        !saved) {
        prompts_.inform(saved.text());
    }
}

void MixLogViewer::savePngButton_Click(int chart)
{
    const QString path = prompts_.chooseSaveFile(saveChoice(mixLogChartKinds()[chart].fileName,
                                                            QStringLiteral("PNG images (*.png)"),
                                                            QStringLiteral("*.png")));
    if (path.isEmpty()) {
        return;
    }
    const QImage image = charts[chart]->chart().image(ChartImageSize);
    saveFile(path, [&](QIODevice& device) { return image.save(&device, "PNG"); });
}

void MixLogViewer::savePdfButton_Click()
{
    const QString path = prompts_.chooseSaveFile(saveChoice(QStringLiteral("MixLogCharts.pdf"),
                                                            QStringLiteral("PDF files (*.pdf)"),
                                                            QStringLiteral("*.pdf")));
    if (path.isEmpty()) {
        return;
    }
    saveFile(path, [&](QIODevice& device) {
        QPdfWriter pdf(&device);
        pdf.setTitle(windowTitle());
        // Set before painting begins, and used again for the page rectangle below, so that both
        // count in the same pixels.
        pdf.setResolution(PdfResolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            return false;
        }
        // The four charts two by two on one page, in the viewer's order.
        const QRect page = pdf.pageLayout().paintRectPixels(PdfResolution);
        // A4 landscape less 10 mm on each side leaves 277 by 190 mm, about 1047 by 718 pixels at
        // 96 per inch, so a cell is about 523 by 359.
        const QSizeF cell(page.width() / 2.0, page.height() / 2.0);
        for (qsizetype i = 0; i < charts.size(); ++i) {
            // Chart 3 starts one cell width across and one cell height down. The 4 pixels taken
            // off each side leave 8 between neighbours.
            const QPointF at((i % 2) * cell.width(), (i / 2) * cell.height());
            charts[i]->chart().paint(painter, QRectF(at, cell).adjusted(4, 4, -4, -4));
        }
        // Finishes the document while the device is still open; its result decides whether
        // saveFile commits.
        return painter.end();
    });
}

} // namespace zcv::gui
