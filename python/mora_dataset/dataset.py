"""Reading a data set: its models, their meshes and categories, and the segment
files of every source (the human ground truth and the algorithms).

Two forms are read:
- a folder laid out as meshes/<model>.<ext>, segs/<source>/<model>*.seg or
  segs/<source>/<model>/*.seg (a folder per model) and an optional
  categories.csv (model, category); an algorithm's own mesh of a model in
  meshes/<source>/<model>.<ext>, and labelled points in
  points/<source>/<model>.ply (a vertex property label) or
  points/<source>/<model>.npy with points/<source>/<model>.seg;
- a manifest CSV with the columns model, mesh, source, segmentation (and an
  optional category and labels), one row per segment or point file, paths
  relative to the manifest.

Segmentations that are not on the model's mesh (the reference source's) are
listed in DataSet.carried: the runner carries them onto it first.
"""

import contextlib
import csv
import os
import re
import stat
from dataclasses import dataclass, field

# The extensions the programs read meshes from (any letter case).
MESH_EXTENSIONS = (".off", ".obj", ".ply", ".stl", ".wrl", ".ray", ".cat", ".ifs")
# Those of point files, and the kinds of carried segmentations.
POINT_EXTENSIONS = (".ply", ".npy")
ON_MESH, ON_POINTS = "mesh", "points"
# The folders of a data set's layout that a run reads.
MESHES, SEGS, POINTS = "meshes", "segs", "points"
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
    # segmentation path -> where it is: {"from": "mesh", "mesh": the
    # algorithm's own mesh} or {"from": "points", "labels": the segment file
    # of a .npy file's labels, or None for a .ply file's own}.
    carried: dict = field(default_factory=dict)

    def algorithm_sources(self):
        return [source for source in self.segs if source != self.human]


def natural_key(text):
    """Sorts spot_2 before spot_10."""
    return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", text)]


def check_output_folder(path, out):
    """Refuses an output folder in a folder of the layout at `path` (not for
    a manifest), where a rerun would read it as a source of segmentations,
    meshes or points."""
    if not os.path.isdir(path):
        return
    inside = os.path.realpath(out)
    for name in (MESHES, SEGS, POINTS):
        folder = os.path.realpath(os.path.join(path, name))
        if inside == folder or inside.startswith(folder + os.sep):
            raise DataSetError(f"the output folder {out} is in the data set's {name}/ folder, where a rerun would "
                               "read it as part of the data set")


def read_dataset(path, human="human", categories=None):
    """Reads the data set at `path` (a folder or a manifest CSV file)."""
    if os.path.isdir(path):
        dataset = read_layout(path, human)
        if categories is None and os.path.lexists(os.path.join(path, "categories.csv")):
            categories = os.path.join(path, "categories.csv")
    elif os.path.isfile(path):
        dataset = read_manifest(path, human)
    else:
        raise DataSetError(irregular_file(path) or f"no data set folder or manifest at {path}")
    if categories is not None:
        apply_categories(dataset, categories)
    if human not in dataset.segs:
        raise DataSetError(f"no segmentations of the reference source '{human}' in {path}")
    return dataset


def read_layout(root, human):
    mesh_dir = os.path.join(root, MESHES)
    seg_dir = os.path.join(root, SEGS)
    for folder in (mesh_dir, seg_dir):
        if not os.path.isdir(folder):
            raise DataSetError(f"missing folder {folder}")
    models = mesh_files(mesh_dir, None)
    if not models:
        raise DataSetError(f"no mesh files in {mesh_dir}")
    models = {stem: Model(stem, path) for stem, path in models.items()}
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
    read_point_sources(root, dataset)
    read_own_meshes(mesh_dir, dataset)
    return dataset


def mesh_files(folder, models):
    """{model: mesh path} of the mesh files in `folder` (of the given models
    only, when given; None takes every file as a model's)."""
    found = {}
    for name in sorted(os.listdir(folder), key=natural_key):
        stem, ext = os.path.splitext(name)
        if ext.lower() not in MESH_EXTENSIONS or os.path.isdir(os.path.join(folder, name)):
            continue
        if stem in found:
            raise DataSetError(f"two meshes for model {stem}: {os.path.basename(found[stem])} and {name}"
                               + (f" in {folder}" if models is not None else ""))
        found[stem] = os.path.abspath(os.path.join(folder, name))
    return found


def read_own_meshes(mesh_dir, dataset):
    """meshes/<source>/<model>.<ext>: the segmentations of that source and
    model are on that mesh, and are carried onto the model's."""
    for source in sorted(os.listdir(mesh_dir), key=natural_key):
        folder = os.path.join(mesh_dir, source)
        if not os.path.isdir(folder):
            continue
        if source == dataset.human:
            raise DataSetError(f"meshes/{source}/: the segmentations of the reference source '{source}' are on the "
                               "models' own meshes, meshes/<model>.<ext>")
        if source not in dataset.segs:
            dataset.warnings.append(f"meshes/{source}/ is named after no source of segs/; left out")
            continue
        for model, mesh in mesh_files(folder, dataset.models).items():
            if model not in dataset.models:
                dataset.warnings.append(f"meshes/{source}/{os.path.basename(mesh)} is named after no model of "
                                        "meshes/; left out")
                continue
            for path in dataset.segs[source].get(model, []):
                if path in dataset.carried:
                    raise DataSetError(f"meshes/{source}/{os.path.basename(mesh)}: the point file {path} has no "
                                       "mesh of its own")
                dataset.carried[path] = {"from": ON_MESH, "mesh": mesh}


def read_point_sources(root, dataset):
    """points/<source>/<model>.ply, or <model>.npy with <model>.seg: one
    point file per model, labels carried onto the model's mesh."""
    point_dir = os.path.join(root, POINTS)
    if not os.path.isdir(point_dir):
        return
    for source in sorted(os.listdir(point_dir), key=natural_key):
        folder = os.path.join(point_dir, source)
        if not os.path.isdir(folder):
            continue
        shown = f"points/{source}"
        if source == dataset.human:
            raise DataSetError(f"{shown}/: the segmentations of the reference source '{source}' are on the models' "
                               "own meshes, in segs/<source>/")
        names = sorted(os.listdir(folder), key=natural_key)
        files = {}
        for name in names:
            stem, ext = os.path.splitext(name)
            if ext.lower() == ".seg" and any(n == stem + e for n in names for e in (".npy", ".NPY")):
                continue  # the labels of a .npy file
            if ext.lower() not in POINT_EXTENSIONS or stem not in dataset.models:
                what = "belongs to no model of meshes/" if ext.lower() in POINT_EXTENSIONS + (".seg",) else \
                    "is no point file (.ply, .npy with its .seg)"
                dataset.warnings.append(f"{shown}/{name} {what}; left out")
                continue
            if stem in files:
                raise DataSetError(f"two point files for model {stem} in {shown}/: "
                                   f"{os.path.basename(files[stem])} and {name}")
            files[stem] = os.path.abspath(os.path.join(folder, name))
        own = dataset.segs.setdefault(source, {})
        for model in dataset.models:
            if model not in files:
                continue
            if own.get(model):
                raise DataSetError(f"model {model} of source '{source}' has both segment files in segs/{source}/ and "
                                   f"a point file in {shown}/: keep one of the two")
            path = files[model]
            labels = None
            if path.lower().endswith(".npy"):
                labels = os.path.splitext(path)[0] + ".seg"
            own[model] = [path]
            dataset.carried[path] = {"from": ON_POINTS, "labels": labels}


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


def missing_columns(path, header, missing):
    """Why the manifest's header does not do, quoting it: a header of one
    column holding a ";" or a tab was saved with other separators."""
    if not header:
        return f"manifest {path} is empty"
    separated = len(header) == 1 and any(mark in header[0] for mark in ";\t")
    return (f"manifest {path} lacks the column(s) {', '.join(missing)}; its header reads {','.join(header)}"
            + (" (columns are separated by commas)" if separated else ""))


def read_manifest(path, human):
    """The rows of a manifest. The model's mesh is the one its rows of the
    reference source name; a row of another source on another mesh is
    carried onto it, and so is a row whose segmentation is a point file
    (.ply, or .npy with its labels in the `labels` column, by default the
    .seg file of the same name beside it), whose mesh column names the
    model's mesh or is empty."""
    base = os.path.dirname(os.path.abspath(path))
    with open_text(path) as stream:
        reader = csv.DictReader(stream)
        columns = [name.strip().lower() for name in (reader.fieldnames or [])]
        missing = [name for name in ("model", "mesh", "source", "segmentation") if name not in columns]
        if missing:
            raise DataSetError(missing_columns(path, reader.fieldnames, missing))
        reader.fieldnames = columns
        models, segs, has_categories, rows = {}, {}, "category" in columns, []
        for line, row in enumerate(reader, start=2):
            # A row cut short has no value (None) in its last columns.
            for column in ("model", "source", "segmentation"):
                if not (row[column] or "").strip():
                    raise DataSetError(f"{path} line {line}: no {column}")
            model, source = row["model"].strip(), row["source"].strip()
            seg = os.path.normpath(os.path.join(base, row["segmentation"].strip()))
            points = os.path.splitext(seg)[1].lower() in POINT_EXTENSIONS
            if points and source == human:
                raise DataSetError(f"{path} line {line}: a point file of the reference source '{human}'; its "
                                   "segmentations are on the models' meshes")
            if not points and not (row["mesh"] or "").strip():
                raise DataSetError(f"{path} line {line}: no mesh")
            mesh = os.path.normpath(os.path.join(base, row["mesh"].strip())) if (row["mesh"] or "").strip() else None
            labels = (row.get("labels") or "").strip()
            if labels and not seg.lower().endswith(".npy"):
                raise DataSetError(f"{path} line {line}: labels are for a .npy point file's points")
            category = (row.get("category") or "").strip()
            check_category(path, model, category)
            if model in models:
                if category and models[model].category and category != models[model].category:
                    raise DataSetError(f"{path} line {line}: model {model} has two categories")
            else:
                models[model] = Model(model, mesh)
            if models[model].mesh is None:
                models[model].mesh = mesh
            if category:
                models[model].category = category
            if source == human:
                if models[model].mesh != mesh and any(r[1] == model and r[2] == human for r in rows):
                    raise DataSetError(f"{path} line {line}: the '{human}' segmentations of model {model} are on two "
                                       f"meshes, {models[model].mesh} and {mesh}")
                models[model].mesh = mesh
            if points:
                labels = os.path.normpath(os.path.join(base, labels)) if labels else \
                    (os.path.splitext(seg)[0] + ".seg" if seg.lower().endswith(".npy") else None)
            rows.append((line, model, source, seg, mesh, points, labels))
            segs.setdefault(source, {}).setdefault(model, []).append(seg)
    carried = {}
    for line, model, source, seg, mesh, points, labels in rows:
        reference = models[model].mesh
        if points:
            if mesh and mesh != reference:
                raise DataSetError(f"{path} line {line}: a point file's row names the model's mesh {reference} "
                                   "or none")
            carried[seg] = {"from": ON_POINTS, "labels": labels}
        elif mesh != reference:
            carried[seg] = {"from": ON_MESH, "mesh": mesh}
    for model in models.values():
        if model.mesh is None:
            raise DataSetError(f"{path}: model {model.name} has point files only, and no mesh to carry them onto")
    ordered = {name: models[name] for name in sorted(models, key=natural_key)}
    dataset = DataSet(ordered, segs, human, has_categories, carried=carried)
    if has_categories:
        for model in ordered.values():
            if not model.category:
                dataset.warnings.append(f"model {model.name} has no category")
    return dataset


FILE_KINDS = ((stat.S_ISFIFO, "a named pipe"), (stat.S_ISCHR, "a character device"),
              (stat.S_ISBLK, "a block device"), (stat.S_ISSOCK, "a socket"), (stat.S_ISDIR, "a directory"))


def irregular_file(path):
    """Why the file at path cannot be read as one, if it is no regular file
    once links are followed (a pipe or a device would keep its reader
    waiting or reading for ever); None when it is one or cannot be found."""
    try:
        mode = os.stat(path).st_mode
    except OSError:
        return None
    if stat.S_ISREG(mode):
        return None
    kind = next((name for test, name in FILE_KINDS if test(mode)), "something else")
    if os.path.islink(path):
        return f"{path} is a link to {os.path.realpath(path)}, {kind}, not a regular file"
    return f"{path} is {kind}, not a regular file"


@contextlib.contextmanager
def open_text(path):
    """A CSV file as UTF-8 text; a byte-order mark that some editors write
    first is no part of the first column's name. A file that is no regular
    one (a named pipe would block the run for ever) is refused."""
    why = irregular_file(path)
    if why is not None:
        raise DataSetError(why)
    try:
        with open(path, newline="", encoding="utf-8-sig") as stream:
            yield stream
    except UnicodeDecodeError:
        raise DataSetError(f"{path} is not UTF-8 text; save it as UTF-8") from None
    except OSError as error:
        raise DataSetError(f"cannot read {path}: {error.strerror}") from None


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
