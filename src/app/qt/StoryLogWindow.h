#pragma once
// The story log beside the game: every text of the game in order, with its
// blue values, kept up to date as the game goes on, and saved as a text file
// on request.
#include <QWidget>
#include <vector>

#include "play/GameSnapshot.h"

class QPushButton;
class QTextEdit;
class PlayerWindow;
class QtPlatform;

class StoryLogWindow : public QWidget {
public:
  StoryLogWindow(QtPlatform& Platform, PlayerWindow& Form);

  // Opens the log beside the main window, or brings it to the front.
  void Open();
  // The log changed: redrawn now when open, else when opened.
  void LogChanged();
  // The colour scheme changed: the blue values are drawn afresh.
  void ColoursChanged();
  // Writes the log as plain UTF-8 text; a failure is shown with the file's
  // own error text and leaves any earlier file as it was.
  bool SaveAsText(const QString& FileName);

  QTextEdit* View = nullptr;
  QPushButton* SaveButton = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void createWidgets();
  void PlaceBesideTheGame();
  void ChooseFileAndSave();
  void Redraw();
  void Append(const StoryText& Entry);

  QtPlatform& Platform;
  PlayerWindow& Form;
  std::vector<StoryText> Shown; // what the view holds, in order
  bool Placed = false;
};
