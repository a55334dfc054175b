import sys

from mora_dataset.cli import main

sys.exit(main())
