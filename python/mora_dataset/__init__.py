"""mora-dataset: runs regionScore and regionStats over every model of a data set
and gathers the results into tidy CSV files, summary tables and plots.

    mora_dataset.score(dataset, out, engine="local", measures=None, **options)  -> DataFrame of the scores
    mora_dataset.stats(dataset, out, engine="local", statistics=None, **options) -> DataFrame of the statistics
    mora_dataset.collect(out)                                                     -> DataFrame of a detached run
    mora_dataset.load(out)                                                        -> Results of a finished run
"""

__version__ = "1.0.0"

from mora_dataset.api import Results, collect, load, score, stats  # noqa: E402
from mora_dataset.dataset import DataSetError  # noqa: E402
from mora_dataset.engines import EngineError  # noqa: E402
from mora_dataset.runs import MissingPackageError  # noqa: E402

__all__ = ["score", "stats", "collect", "load", "Results", "DataSetError", "EngineError", "MissingPackageError"]
