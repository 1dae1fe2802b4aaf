/*
 * Defines the window's two caption sets, French and English, each taking its three column captions
 * in order from the matching column caption table; the main window applies one set whole.
 */
#include "app/captions.h"

#include "discovery/column_captions.h"

// Applied while the controls are built, and kept when the locale is French.
const TWindowCaptions kFrenchCaptions = {
    .BroadcastLabel = "Broadcast IP : ",
    .FilterLabel = "Filtre (Début) : ",
    .DetectButton = "Détecter",
    .Columns = {kFrenchColumnCaptions[0], kFrenchColumnCaptions[1], kFrenchColumnCaptions[2]},
    .ExportEntry = "Exporter la liste en CSV",
    .ExportDialogTitle = "Export texte de la liste",
    .ExportDialogFilter = "Fichier CSV|*.CSV|Fichier texte |*.TXT|Tous les fichiers |*.*",
};

// Replaces the French set when FormCreate finds a locale that is not French.
const TWindowCaptions kEnglishCaptions = {
    .BroadcastLabel = "IP Broadcast : ",
    .FilterLabel = "Filter (Start) : ",
    .DetectButton = "Detect",
    .Columns = {kEnglishColumnCaptions[0], kEnglishColumnCaptions[1], kEnglishColumnCaptions[2]},
    .ExportEntry = "Export the list into CSV",
    .ExportDialogTitle = "List text export",
    .ExportDialogFilter = "CSV File|*.CSV|Text file |*.TXT|All |*.*",
};
