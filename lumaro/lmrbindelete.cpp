// Taking items out of the bin and deleting the media behind them.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include "lmrbinitem.h"
#include "lmrbinmodel.h"
#include "lmrbinview.h"
#include "lmrbinwindow.h"

void LmrBrowser::deleteSelectedItems() {
  // The modifier is read when the command runs: with Alt held the files on disk are deleted,
  // without it the items are only taken out of the bin.
  if (QApplication::keyboardModifiers() & Qt::AltModifier) {
    deleteSelectedMedia();
    return;
  }
  LmrBrowserView* view = m_parts->view;
  if (view->realModel() == nullptr) return;
  QModelIndexList selection = view->selectedIndices();
  if (selection.isEmpty()) {
    m_prompts->inform(tr("No items were selected. Try again."), false);
    return;
  }
  view->removeItems(selection);
}

void LmrBrowser::deleteSelectedMedia() {
  LmrBrowserView* view = m_parts->view;
  LmrBrowserModel* model = view->realModel();
  if (model == nullptr) return;
  struct Entry {
    QModelIndex index;
    bool sequence;
  };
  QList<Entry> deletion;
  QList<QModelIndex> others;
  const QList<QModelIndex> selection = view->selectedIndices();
  for (QModelIndex index : selection) {
    LmrBrowserItem* item = model->selectedItem(index);
    if (item == nullptr) continue;
    int genre = LMR::genreForString(columnText(item, LMR::BrowserColumnGenre));
    // Only these three genres count as media; everything else, folders and edit lists included,
    // needs the extra question below.
    bool media = genre == LMR::BrowserFileGenreVideo || genre == LMR::BrowserFileGenreAudioVideo ||
                 genre == LMR::BrowserFileGenreAudio;
    if (media)
      deletion << Entry{index, columnText(item, LMR::BrowserColumnSequence) == QLatin1String("Yes")};
    else
      others << index;
  }
  if (!others.isEmpty()) {
    int answer = m_prompts->confirm(this, tr("Verify Selection"), QStringLiteral("Verifying Deletion List\n"),
                                    QStringLiteral("Do you wish to delete NON-media files as well? (example: EDL "
                                                   "file, folder)\n"),
                                    {{tr("Skip Non-Media Files"), QMessageBox::AcceptRole},
                                     {tr("Delete All"), QMessageBox::DestructiveRole},
                                     {tr("Cancel"), QMessageBox::RejectRole}},
                                    2, true);
    // Answers are positions in the button list: 0 goes on with the media alone, 1 adds the rest,
    // and anything else stops before a file is touched.
    if (answer != 0 && answer != 1) return;
    if (answer == 1)
      for (const QModelIndex& index : others) deletion << Entry{index, false};
  }
  if (deletion.isEmpty()) {
    m_prompts->inform(tr("No media files were selected in the list. Try again."), false);
    return;
  }
  int answer = m_prompts->confirm(this, tr("Delete Selected"),
                                  QStringLiteral("Are you sure you wish to delete the media files of selected items?\n"),
                                  QStringLiteral("This operation cannot be undone.\n"),
                                  {{tr("Delete Files"), QMessageBox::DestructiveRole},
                                   {tr("Delete Files and Items"), QMessageBox::DestructiveRole},
                                   {tr("Cancel"), QMessageBox::RejectRole}},
                                  2, false);
  if (answer != 0 && answer != 1) return;
  QStringList paths;
  QModelIndexList indexes;
  for (const Entry& entry : deletion) {
    QModelIndex index = entry.index;
    // Paths are read before any item is removed, because removing rows makes plain model indexes
    // stale. From here on the files are deleted by path alone, and paths keeps the order of
    // deletion so that both can be walked with one counter.
    paths << model->getItem(index)->data(0).toString();
    indexes << index;
  }
  if (answer == 1) view->removeItems(indexes);
  for (int i = 0; i < deletion.size(); ++i) deleteFile(paths.at(i), deletion.at(i).sequence);
}

void LmrBrowser::deleteFile(const QString& path, bool sequence) {
  if (!sequence) {
    // isDir() is also true for a link to a folder, hence the second test: such a link is removed
    // itself and its target stays.
    QFileInfo info(path);
    // A folder chosen among the non-media items goes only when empty.
    if (info.isDir() && !info.isSymLink())
      QDir().rmdir(path);
    else
      QFile::remove(path);
    return;
  }
  // An image sequence: its frames, then the folder when nothing else is left.
  QFileInfo frame(path);
  QDir folder = frame.dir();
  // Files belong to the sequence when their names are equal once the number is taken out, so
  // frames 1 and 2 of one shot match while a differently named file in the same folder is kept.
  const QString pattern = LMR::removeFileNameSequenceNumber(frame.fileName());
  const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& entry : entries)
    if (LMR::removeFileNameSequenceNumber(entry.fileName()) == pattern) QFile::remove(entry.filePath());
  // Hidden and system entries count as content, so a folder holding only a hidden file stays. The
  // monitor drops the path only after rmdir has succeeded; a folder that remains is still watched.
  QString folderPath = folder.path();
  if (folder.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) &&
      QDir().rmdir(folderPath))
    m_folderMonitor.removePath(folderPath);
}

// Deletes a folder tree from the bottom up. A path that is not a folder, or does not exist,
// returns true with nothing done. The first failure ends the whole walk with false, and what was
// deleted before it stays deleted.
bool LmrBrowser::deleteDir(const QString& path) {
  QDir dir(path);
  if (!QFileInfo(path).isDir()) return true;
  // NoDotAndDotDot is essential: with "." or ".." in the list the recursion would re-enter this
  // folder or climb to its parent.
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::AllDirs,
                        QDir::DirsFirst | QDir::Name);
  for (const QFileInfo& entry : entries) {
    // A link to a folder is removed like a file and never entered, which keeps the walk inside the
    // tree.
    if (entry.isDir() && !entry.isSymLink()) {
      if (!deleteDir(entry.filePath())) return false;
    } else if (!QFile::remove(entry.filePath())) {
      return false;
    }
  }
  // rmdir takes only an empty folder, so it has to come after the loop.
  return QDir().rmdir(path);
}
