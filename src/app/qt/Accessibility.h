#pragma once
// Names and descriptions for screen readers: the story box, the parameter
// panel, the answers (kept up to date as they change) and the picture
// buttons, which have no caption of their own.
class PlayerWindow;
class QtPlatform;

void DescribeForScreenReaders(QtPlatform& Platform, PlayerWindow& Form);
