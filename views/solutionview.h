// What the cluster window draws of a clustering solution and how it answers
// the graph windows' events for it. The solution hands its window
// operations over through the model's display hooks (installclusterviews);
// the other operations here are the views' own.
#pragma once

#include <cstddef>
#include <cstdint>

class BHKSTable;
class BHString;
class chipindi;
class chipinfo;
class group;

namespace views {

// Room for a gene's hover text.
constexpr size_t MOUSEBANNERSIZE = 512;

// Installs the views as the display of the model's solutions and as the
// owner of the cluster window's objects; the program and any tool whose
// output needs the windows call it once at start-up.
void installclusterviews();
// Its parts: the cluster window's objects, the class-marking window.
void installwindowobjects();
void installclassmarking();

// --- the operations the solution hands over (model/hooks/displayhooks.h) ---
int graphdisplay(chipindi& self, int n, char flag);
// --- the cluster window (views/clusterframe.cpp) ---
void graphstatusdisplay(chipindi& self, int n);
void grsetwinsize(chipindi& self, int width, int height, int device, char fast);
// --- mouse, wheel, keys, hover and idle of the cluster windows
// (views/dispatch.cpp, views/keymap.cpp) ---
const char* grmousedn(chipindi& self, int x, int y, int window);
bool grmouseok4drag(chipindi& self, int x, int y, int window);
void grmousedrag(chipindi& self, int x0, int y0, int x, int y, int window);
void grmousedrop(chipindi& self, int x0, int y0, int x, int y, int window);
void grmousewheel(chipindi& self, int x, int y, int window, int delta);
void grkeydn(chipindi& self, char key, char modifiers, int x, int y, int window);
int cmdgrkeydn(chipindi& self, char key, char modifiers, int x, int y);
const char* grmousehint(chipindi& self, int x, int y, int window);
// --- context menus of the graph windows (views/popups.cpp) ---
int grpopup(chipindi& self, int x, int y, int window, char** items);
void grpopupoptcall(chipindi& self, int x, int y, int window, int choice);
// The log, the search field's caret and the bottom bar's lamps.
void spendtime(chipindi& self);

// --- the cluster window's frame (views/clusterframe.cpp) ---
// Lays out window 0 for a new size without drawing.
void resizeframeto(chipindi& self, int width, int height);
// Before a resize of window 0 by the user: the separators keep their share of it
// (the heat map from 100 pixels to 200 short of the right edge).
void keepseparatorshares(int width, int height);
void displayvertseparator(chipindi& self);
void displayhorzseparator(chipindi& self);
bool checkvertseparator(chipindi& self, int x, int y);
bool checkhorzseparator(chipindi& self, int x, int y);
// Clears the gene table's rectangle and paints the table.
void displaytableinmain(chipindi& self);
// Hands a gene to the raw-data pane when it exists.
void updaterawlist(chipindi& self, unsigned long gene, char flag);
// Shows the gene search panel.
void searchonegene(chipindi& self);

// --- the closest-clusters viewer of window 1 (views/closest.cpp) ---
// Draws the viewer when its redraw flag (the instance's resetclosest) is
// set; quick leaves the member profiles out.
void displayclosestgroup(chipindi& self, char quick);
void displayclosestgroupheader(chipindi& self);
void displayclosestgroupbody(chipindi& self, char quick);
void displaygroupinclosest(chipindi& self, int x, int y, int w, int h, const group* cluster, char isclosest,
                           float distance, int k, char quick);
// A press in window 1: a text, or null.
const char* checkclosestgroupheader(chipindi& self, int x, int y);
const char* checkgroupinclosest(chipindi& self, int x, int y, int w, int h, const group* cluster, char isclosest,
                                int k, int mx, int my);
// Makes a cluster (by number) the selected one, marks a gene (-1 none) and shows window 1.
void sendonegroup2closest(chipindi& self, unsigned long cluster, unsigned long gene);
void handlewheelinclosest(chipindi& self, int x, int y, int delta);
char handlekeyinclosest(chipindi& self, char key, char modifiers, int x, int y);
void handlehintinclosest(chipindi& self, int x, int y, char* text);

// --- context menu of the 3-D view (views/popups.cpp) ---
int grpopupfill3D(chipindi& self, int x, int y, int window, char** items);
void grpopupcall3D(chipindi& self, int x, int y, int window, int choice);

// --- selection (views/dispatch.cpp) ---
// The gene selected in the gene table (-1 none); its cluster is shown.
void setselectedgene(chipindi& self, unsigned long gene);
// Makes g the shown cluster: heat map scrolled to it, gene table refilled.
void selectnewgroup(chipindi& self, group* g);
// Scrolls the heat map to the shown cluster.
void rewindheatmode(chipindi& self);
// Repaints a region of window 0: 0 heat map, 1 gene table, 2 the body.
void mainrepaint(chipindi& self, int part);

// --- pictures of the graphs at a size the user chooses (views/imageexport.cpp) ---
// The 2-D view; the 3-D view or its viewer web page, as the publishing
// dialog decides; the 3-D view.
void publish2D(chipindi& self);
void publish3DorHtml(chipindi& self);
void publish3D(chipindi& self);
// The profile panel as a picture, or written as a JPEG for the cluster web
// site (quality 0 low, 1 normal, other high).
void publishcurves(chipindi& self);
void publishcurveshtml(chipindi& self, const char* file, int width, int height, int quality);
// The closest-clusters viewer (window 1) as a picture.
void publishclosest(chipindi& self);

// --- the gene table (views/genetable.cpp) ---
// The shown cluster as a cluster of this solution (the one of the same
// number when another solution is shown), or null.
const group* shownhere(const chipindi& self);
// The gene table's lines for the shown cluster.
void filltable(chipindi& self, BHKSTable* table);

// --- scatter views of window 0 (views/scatter3d.cpp, scatter2d.cpp, bestview.cpp) ---
// The 3-D view with those axes; fast during drags (points, gene lines and
// unassigned genes left out). In scene mode it also writes the viewer
// page's scene text to out (labels 0 none, 1 gene names, 2 with descriptions).
void display3Dgroup(chipindi& self, short xaxis, short yaxis, short zaxis, char fast, char scene, BHString* out,
                    char labels);
// The 2-D view with xaxis across and yaxis up.
void display2Dgroup(chipindi& self, short xaxis, short yaxis, char fast);
// The rotation pane in the top-left corner (while the colour strip is open).
void displaystripmove(chipindi& self);
// Chooses the axes along which the shown clusters lie farthest apart
// (from one cluster, at its table position, against the others) and redraws.
void bestpointofview(chipindi& self, char);
void bestpointofviewfromagrp(chipindi& self, unsigned long cluster);
// A colour and a point size per gene (views/scatter.cpp).
void setvalcolor(chipindi& self, long* colours, int* sizes);
// The faint empty-state picture of a graph window (views/scatter.cpp).
int CoolClear(chipindi& self, int width, int height, int window);

// --- heat map and profile panel (views/heatmap.cpp, views/profiles.cpp) ---
// The heat-map mode of window 0: heat map, profile panel, gene table,
// separators; mode 1 is the quick preview of drags.
void displaycurvesgroup(chipindi& self, char mode);
// mode 0 full, 1 quick preview, 2 selection marks only.
void displayheatmap(chipindi& self, int x0, int y0, char mode);
// The cluster and gene of the heat-map row under (x, y), else null and -1.
void checkcurvesgroup2(chipindi& self, int x, int y, group** cluster, unsigned long* gene);
// A gene's hover text (at most `size` bytes with its end, compared with
// `other` when given).
void fillmousebanner(chipindi& self, char* out, unsigned long gene, chipindi* other,
                     size_t size = MOUSEBANNERSIZE);
// x is ignored: the panel starts right of the vertical separator.
void displayprofilesinmain(chipindi& self, int x, int y, char fast);
// Null when not handled, an empty text for a maximise button, else a hover text.
const char* checkprofilesinmain(chipindi& self, int, int y0, int x, int y);
// One profile centred on the middle row of (y, h) (x and w are ignored).
void drawprofileline2(const float* values, const float* xpos, unsigned colour, char thick, int x, int y, int w, int h,
                      float scale, char clip, char smooth);
// 1 when (mx, my) lies on the profile, -1 otherwise.
int checkprofileline2(const float* values, const float* xpos, int x, int y, int w, int h, float scale, int mx,
                      int my);

// --- a cluster's genes to the clipboard, as the gene table lists them (views/clustercopy.cpp) ---
void copy2clipboard(chipinfo& info);

} // namespace views
