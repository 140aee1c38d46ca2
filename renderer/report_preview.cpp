/*
 * Shows a report document in a print preview dialog and adds a PDF-save action to the dialog's
 * toolbar. The dialog's paintRequested signal drives paint, which hands the preview printer to the
 * document's Render. SaveAsPdf writes the same document using the preview printer's page layout.
 * An Exception from either path is shown in an error message box and the dialog stays open.
 */
#include "report_preview.h"

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QToolBar>

#include "exceptions.h"
#include "report_document.h"
#include "screen_size.h"
#include "ui_services.h"

TReportPreview::TReportPreview(TReportDocument& document, QPrinter* printer, QWidget* parent)
    : QPrintPreviewDialog(printer, parent), m_document(document), m_printer(printer) {
  // The document title also names the print job. An empty title gives the bare window caption.
  m_printer->setDocName(document.Data().Title);
  const QString title = document.Data().Title;
  setWindowTitle(title.isEmpty() ? QStringLiteral("Nyomtatási kép")
                                 : QStringLiteral("Nyomtatási kép: ") + title);
  connect(this, &QPrintPreviewDialog::paintRequested, this, &TReportPreview::paint);

  ActionPdf = new QAction(QStringLiteral("Mentés PDF-ként..."), this);
  ActionPdf->setToolTip(QStringLiteral("Mentés PDF-ként"));
  connect(ActionPdf, &QAction::triggered, this, &TReportPreview::SaveAsPdf);
  // The PDF action joins the dialog's own toolbar only when findChild finds one; otherwise it is
  // created but shown nowhere.
  if (auto* bar = findChild<QToolBar*>()) {
    bar->addSeparator();
    bar->addAction(ActionPdf);
  }
  resize(900, 1000);
  // Smaller where the screen is.
  KeepOnScreenWhenShown(this);
}

void TReportPreview::paint(QPrinter* printer) {
  try {
    m_document.Render(printer);
  } catch (const Exception& e) {
    Ui().MessageBox(e.Message(), QStringLiteral("HIBA!"), MsgType::Error);
  }
}

void TReportPreview::SaveAsPdf() {
  const QString title = m_document.Data().Title;
  const QString name = Ui().SaveFileName(
      QStringLiteral("Mentés PDF-ként"), QDir::homePath(),
      (title.isEmpty() ? QStringLiteral("jelentes") : title) + QStringLiteral(".pdf"),
      QStringLiteral("PDF fájl (*.pdf)"), QStringLiteral("pdf"));
  // An empty file name writes nothing.
  if (name.isEmpty()) return;
  try {
    // Takes the layout currently set on the preview printer, so the PDF pages follow what the
    // preview shows.
    m_document.WritePdf(name, m_printer->pageLayout());
  } catch (const Exception& e) {
    Ui().MessageBox(e.Message(), QStringLiteral("HIBA!"), MsgType::Error);
  }
}
