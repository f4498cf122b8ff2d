// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/lumivel-pdf/CommandHelp.h"

const char* const kUsageLine =
    "Usage : lumivel-pdf IMAGE SORTIE.pdf | lumivel-pdf --folder DOSSIER [--quality N]";

// Options are listed one per line, indented by two blanks and starting with "--".
const char* const kHelpText = R"(Usage : lumivel-pdf IMAGE SORTIE.pdf
        lumivel-pdf --folder DOSSIER [--quality N]
        lumivel-pdf --help | --version

Fait les documents PDF des fenêtres de Lumivel, sans en ouvrir aucune.

  IMAGE SORTIE.pdf      écrit IMAGE en un PDF d'une page, SORTIE.pdf, comme le
                        bouton Enregistrer de la fenêtre principale (JPEG de
                        qualité 80, sans réglage)
  --folder DOSSIER      écrit les images de DOSSIER en un seul PDF,
                        DOSSIER/<nom du dossier>.pdf, une page par image, dans
                        l'ordre de la conversion par lots
  --quality N           qualité JPEG des pages de --folder, un entier de 0 à 100
                        (80 par défaut)
  --help                affiche cette aide et quitte
  --version             affiche la version et quitte

Images lues : BMP, EMF, WMF, GIF, JPEG, Photo CD, PCX, PNG, Photoshop,
Paint Shop Pro, Targa et TIFF.

Codes de sortie :
  0   réussite (une image lue en partie donne sa page et une ligne
      d'avertissement)
  1   échec de l'export : image illisible, dossier introuvable ou sans image,
      fichier impossible à écrire ; une ligne en français nomme le fichier
  2   arguments incorrects, ou qualité hors de 0 à 100
)";
