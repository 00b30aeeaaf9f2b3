// Opening the help window (create, load the reference document, lay it out, show) against a
// plain QTextEdit given the same content as HTML through setHtml, on the offscreen platform.
// The measured part of each side is one function of its own, so that bench/help_instructions
// can count the instructions of exactly that part.

#include "breloxu.h"
#include "helpu.h"
#include "tapplication.h"

#include <QAbstractTextDocumentLayout>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

// Waits for nothing: delivers what showing and closing posted, deferred deletes included.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lays the whole document out, as scrolling to its end would.
void layOut(QTextEdit& view)
{
    benchmark::DoNotOptimize(view.document()->documentLayout()->documentSize());
}

QString helpDocumentAsHtml(QSize& viewSize)
{
    Application->CreateForm(helpf);
    helpf->Show();
    settle();
    viewSize = helpf->red->size();
    const QString html = helpf->red->document()->toHtml();
    helpf->Close();
    settle();
    return html;
}

[[gnu::noinline]] void openHelpWindow()
{
    Application->CreateForm(helpf);
    helpf->Show();
    layOut(*helpf->red);
    settle();
}

[[gnu::noinline]] QTextEdit* openWithSetHtml(const QString& html, QSize viewSize)
{
    auto* view = new QTextEdit;
    view->resize(viewSize);
    view->setHtml(html);
    view->show();
    layOut(*view);
    settle();
    return view;
}

void closeHelpWindow()
{
    helpf->Close();
    settle();
}

void closeView(QTextEdit* view)
{
    view->close();
    view->deleteLater();
    settle();
}

void BM_OpenHelpWindow(benchmark::State& state)
{
    for (auto _ : state) {
        openHelpWindow();
        state.PauseTiming();
        closeHelpWindow();
        state.ResumeTiming();
    }
}

void BM_SetHtmlSameContent(benchmark::State& state, const QString& html, QSize viewSize)
{
    for (auto _ : state) {
        QTextEdit* view = openWithSetHtml(html, viewSize);
        state.PauseTiming();
        closeView(view);
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    Application->SetTitle("MIDI Test");
    Application->CreateForm(fbrelox);
    fbrelox->Show();
    settle();
    // Each side opened once before anything is measured, so that fonts, glyph caches and the
    // style are loaded alike for both and even a single measured open is a typical one.
    QSize viewSize;
    const QString html = helpDocumentAsHtml(viewSize);
    closeView(openWithSetHtml(html, viewSize));

    benchmark::RegisterBenchmark("BM_OpenHelpWindow", BM_OpenHelpWindow)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SetHtmlSameContent", BM_SetHtmlSameContent, html, viewSize)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete fbrelox;
    return 0;
}
