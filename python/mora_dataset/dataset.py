"""Reading a data set: its models, their meshes and categories, and the segment
files of every source (the human ground truth and the algorithms).

Two forms are read:
- a folder laid out as meshes/<model>.<ext>, segs/<source>/<model>*.seg or
  segs/<source>/<model>/*.seg (a folder per model) and an optional
  categories.csv (model, category);
- a manifest CSV with the columns model, mesh, source, segmentation (and an
  optional category), one row per segment file, paths relative to the manifest.
"""

import contextlib
import csv
import os
import re
from dataclasses import dataclass, field

# The extensions the programs read meshes from (any letter case).
MESH_EXTENSIONS = (".off", ".obj", ".ply", ".stl", ".wrl", ".ray", ".cat", ".ifs")
# The category the summaries give the rows of the whole data set.
WHOLE_DATA_SET = "all"


class DataSetError(Exception):
    """A data set that cannot be read as given."""


@dataclass
class Model:
    name: str
    mesh: str
    category: str = ""


@dataclass
class DataSet:
    models: dict                      # name -> Model, in natural name order
    segs: dict                        # source -> {model name -> [segment file paths]}
    human: str                        # the source that holds the reference segmentations
    has_categories: bool = False
    warnings: list = field(default_factory=list)

    def algorithm_sources(self):
        return [source for source in self.segs if source != self.human]


def natural_key(text):
    """Sorts spot_2 before spot_10."""
    return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", text)]


def read_dataset(path, human="human", categories=None):
    """Reads the data set at `path` (a folder or a manifest CSV file)."""
    if os.path.isdir(path):
        dataset = read_layout(path, human)
        if categories is None and os.path.isfile(os.path.join(path, "categories.csv")):
            categories = os.path.join(path, "categories.csv")
    elif os.path.isfile(path):
        dataset = read_manifest(path, human)
    else:
        raise DataSetError(f"no data set folder or manifest at {path}")
    if categories is not None:
        apply_categories(dataset, categories)
    if human not in dataset.segs:
        raise DataSetError(f"no segmentations of the reference source '{human}' in {path}")
    return dataset


def read_layout(root, human):
    mesh_dir = os.path.join(root, "meshes")
    seg_dir = os.path.join(root, "segs")
    for folder in (mesh_dir, seg_dir):
        if not os.path.isdir(folder):
            raise DataSetError(f"missing folder {folder}")
    models = {}
    for name in sorted(os.listdir(mesh_dir), key=natural_key):
        stem, ext = os.path.splitext(name)
        if ext.lower() not in MESH_EXTENSIONS:
            continue
        if stem in models:
            raise DataSetError(f"two meshes for model {stem}: {os.path.basename(models[stem].mesh)} and {name}")
        models[stem] = Model(stem, os.path.abspath(os.path.join(mesh_dir, name)))
    if not models:
        raise DataSetError(f"no mesh files in {mesh_dir}")
    dataset = DataSet(models, {}, human)
    ambiguous = []
    for source in sorted(os.listdir(seg_dir), key=natural_key):
        folder = os.path.join(seg_dir, source)
        if os.path.isdir(folder):
            dataset.segs[source] = read_source(folder, f"segs/{source}", models, dataset.warnings, ambiguous)
    if ambiguous:
        raise DataSetError("segment files whose names fit more than one model:\n" +
                           "".join(f"  {name}: {', '.join(fits)}\n" for name, fits in ambiguous) +
                           "put each model's files in a folder of its own, segs/<source>/<model>/<k>.seg, "
                           "or list them in a manifest")
    return dataset


def read_source(folder, shown, models, warnings, ambiguous):
    """{model: [segment files]} of one source folder: files <model>*.seg in it,
    and the .seg files of its subfolders named after a model."""
    flat, nested = {}, {}
    for name in sorted(os.listdir(folder), key=natural_key):
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            if name not in models:
                warnings.append(f"{shown}/{name}/ is named after no model of meshes/; left out")
                continue
            files = sorted((entry for entry in os.listdir(path) if entry.endswith(".seg")), key=natural_key)
            if files:
                nested[name] = [os.path.abspath(os.path.join(path, entry)) for entry in files]
            continue
        if not name.endswith(".seg"):
            continue
        fits = models_of_file(name, models)
        if not fits:
            warnings.append(f"{shown}/{name} belongs to no model of meshes/; left out")
        elif len(fits) > 1:
            ambiguous.append((f"{shown}/{name}", fits))
        else:
            flat.setdefault(fits[0], []).append(os.path.abspath(path))
    both = [model for model in nested if model in flat]
    if both:
        raise DataSetError(f"model {both[0]} has segment files both in {shown}/{both[0]}/ and beside it in "
                           f"{shown}/: keep one of the two")
    return {model: flat.get(model) or nested[model] for model in models if model in flat or model in nested}


def models_of_file(name, models):
    """The models a segment file may belong to: those whose name it is
    (<model>.seg) or starts with, followed by "_", "-" or "." (<model>_0.seg).
    More than one (models spot and spot_1, file spot_1.seg) is ambiguous."""
    stem = name[:-len(".seg")]
    return [model for model in models
            if stem == model or (stem.startswith(model) and stem[len(model)] in "_-.")]


def read_manifest(path, human):
    base = os.path.dirname(os.path.abspath(path))
    with open_text(path) as stream:
        reader = csv.DictReader(stream)
        columns = [name.strip().lower() for name in (reader.fieldnames or [])]
        missing = [name for name in ("model", "mesh", "source", "segmentation") if name not in columns]
        if missing:
            raise DataSetError(f"manifest {path} lacks the column(s) {', '.join(missing)}")
        reader.fieldnames = columns
        models, segs, has_categories = {}, {}, "category" in columns
        for line, row in enumerate(reader, start=2):
            # A row cut short has no value (None) in its last columns.
            for column in ("model", "mesh", "source", "segmentation"):
                if not (row[column] or "").strip():
                    raise DataSetError(f"{path} line {line}: no {column}")
            model, source = row["model"].strip(), row["source"].strip()
            mesh = os.path.normpath(os.path.join(base, row["mesh"].strip()))
            seg = os.path.normpath(os.path.join(base, row["segmentation"].strip()))
            category = (row.get("category") or "").strip()
            check_category(path, model, category)
            if model in models:
                if models[model].mesh != mesh:
                    raise DataSetError(f"{path} line {line}: model {model} has two meshes, "
                                       f"{models[model].mesh} and {mesh}")
                if category and models[model].category and category != models[model].category:
                    raise DataSetError(f"{path} line {line}: model {model} has two categories")
            else:
                models[model] = Model(model, mesh)
            if category:
                models[model].category = category
            segs.setdefault(source, {}).setdefault(model, []).append(seg)
    ordered = {name: models[name] for name in sorted(models, key=natural_key)}
    dataset = DataSet(ordered, segs, human, has_categories)
    if has_categories:
        for model in ordered.values():
            if not model.category:
                dataset.warnings.append(f"model {model.name} has no category")
    return dataset


@contextlib.contextmanager
def open_text(path):
    """A CSV file as UTF-8 text; a byte-order mark that some editors write
    first is no part of the first column's name."""
    try:
        with open(path, newline="", encoding="utf-8-sig") as stream:
            yield stream
    except UnicodeDecodeError:
        raise DataSetError(f"{path} is not UTF-8 text; save it as UTF-8") from None


def check_category(path, model, category):
    if category == WHOLE_DATA_SET:
        raise DataSetError(f"{path}: model {model} has the category '{category}', the name the summaries "
                           "give the whole data set")


def apply_categories(dataset, path):
    with open_text(path) as stream:
        rows = [row for row in csv.reader(stream) if row and any(cell.strip() for cell in row)]
    if rows and [cell.strip().lower() for cell in rows[0][:2]] == ["model", "category"]:
        rows = rows[1:]
    for line, row in enumerate(rows, start=1):
        if len(row) < 2:
            raise DataSetError(f"{path}: a row without a category: {','.join(row)}")
        model, category = row[0].strip(), row[1].strip()
        check_category(path, model, category)
        if model not in dataset.models:
            dataset.warnings.append(f"{os.path.basename(path)}: unknown model {model}")
            continue
        dataset.models[model].category = category
    dataset.has_categories = True
    for model in dataset.models.values():
        if not model.category:
            dataset.warnings.append(f"model {model.name} has no category")
