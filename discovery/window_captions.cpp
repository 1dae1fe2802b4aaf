/*
 * Defines the French and English caption sets with designated initializers, which must follow the
 * members' declared order. Each export filter alternates a display text and a pattern, separated
 * by bars, as in 'CSV File|*.CSV'.
 */
#include "discovery/window_captions.h"

const TWindowCaptions kFrenchCaptions = {
    .BroadcastLabel = "Broadcast IP : ",
    .FilterLabel = "Filtre (Début) : ",
    .DetectButton = "Détecter",
    .Columns = kFrenchColumnCaptions,
    .ExportEntry = "Exporter la liste en CSV",
    .ExportDialogTitle = "Export texte de la liste",
    .ExportDialogFilter = "Fichier CSV|*.CSV|Fichier texte |*.TXT|Tous les fichiers |*.*",
};

const TWindowCaptions kEnglishCaptions = {
    .BroadcastLabel = "IP Broadcast : ",
    .FilterLabel = "Filter (Start) : ",
    .DetectButton = "Detect",
    .Columns = kEnglishColumnCaptions,
    .ExportEntry = "Export the list into CSV",
    .ExportDialogTitle = "List text export",
    .ExportDialogFilter = "CSV File|*.CSV|Text file |*.TXT|All |*.*",
};
