// The window test suites, run one after another by one program.
#pragma once

int runShellTests(int argc, char** argv);
int runPictureSurfaceTests(int argc, char** argv);
int runPictureViewTests(int argc, char** argv);
int runSelectionHandlesTests(int argc, char** argv);
int runTrimmingTests(int argc, char** argv);
int runMeasuringTests(int argc, char** argv);
int runBoxTests(int argc, char** argv);
int runConveniencesTests(int argc, char** argv);
